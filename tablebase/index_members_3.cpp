// Index functions of table ids 168 to 223.
#include "tablebase/index_member_rows.h"

namespace tolvex {

constinit const IndexMemberPart index_members_3 = MemberRows<3>();

}  // namespace tolvex
