// Index functions of table ids 392 to 447.
#include "tablebase/index_member_rows.h"

namespace tolvex {

constinit const IndexMemberPart index_members_7 = MemberRows<7>();

}  // namespace tolvex
