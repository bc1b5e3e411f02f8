// Index functions of table ids 56 to 111.
#include "tablebase/index_member_rows.h"

namespace tolvex {

constinit const IndexMemberPart index_members_1 = MemberRows<1>();

}  // namespace tolvex
