// The opening line of a routine's section in the main report, preceded by
// an empty line: " ****SUBROUTINE <name>.  KASE NO.=" KASE "." KSUB
// ",  <DO>=" value ",  <OU>=" value ".", with the case and sub-case numbers
// of the current point.
#pragma once

#include <string>

#include "common/fmt.h"
#include "deck/caserec.h"

inline ed::Line SUBHEAD(const CaseRecord& st, const std::string& name, const std::string& DON,
                        int DO, const std::string& OUN, int OU) {
  ed::Line l;
  l.slash()
      .A(" ****SUBROUTINE " + name + ".  KASE NO.=")
      .I(st.KASETS_MOD.KASE, 6)
      .A(".")
      .I(st.KASETS_MOD.KSUB, 2)
      .A(",  " + DON + "=")
      .I(DO, 2)
      .A(",  " + OUN + "=")
      .I(OU, 2)
      .A(".");
  return l;
}
