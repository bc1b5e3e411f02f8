// Index functions of table ids 336 to 391.
#include "tablebase/index_member_rows.h"

namespace tolvex {

constinit const IndexMemberPart index_members_6 = MemberRows<6>();

}  // namespace tolvex
