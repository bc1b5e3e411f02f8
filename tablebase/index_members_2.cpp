// Index functions of table ids 112 to 167.
#include "tablebase/index_member_rows.h"

namespace tolvex {

constinit const IndexMemberPart index_members_2 = MemberRows<2>();

}  // namespace tolvex
