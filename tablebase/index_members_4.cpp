// Index functions of table ids 224 to 279.
#include "tablebase/index_member_rows.h"

namespace tolvex {

constinit const IndexMemberPart index_members_4 = MemberRows<4>();

}  // namespace tolvex
