// Index functions of table ids 280 to 335.
#include "tablebase/index_member_rows.h"

namespace tolvex {

constinit const IndexMemberPart index_members_5 = MemberRows<5>();

}  // namespace tolvex
