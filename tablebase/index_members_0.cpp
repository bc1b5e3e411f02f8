// Index functions of table ids 0 to 55.
#include "tablebase/index_member_rows.h"

namespace tolvex {

constinit const IndexMemberPart index_members_0 = MemberRows<0>();

}  // namespace tolvex
