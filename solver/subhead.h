// The opening line of a routine's section in the main report, preceded by
// an empty line: " ****SUBROUTINE <name>.  KASE NO.=" KASE "." KSUB
// ",  <doName>=" doLevel ",  <ouName>=" ouLevel ".", with the case and
// sub-case numbers of the current point (or those given).
#pragma once

#include <string>

#include "common/fmt.h"
#include "deck/caserec.h"

inline ed::Line subhead(int KASE, int KSUB, const std::string& name, const std::string& doName,
                        int doLevel, const std::string& ouName, int ouLevel) {
  ed::Line l;
  l.slash()
      .A(" ****SUBROUTINE " + name + ".  KASE NO.=")
      .I(KASE, 6)
      .A(".")
      .I(KSUB, 2)
      .A(",  " + doName + "=")
      .I(doLevel, 2)
      .A(",  " + ouName + "=")
      .I(ouLevel, 2)
      .A(".");
  return l;
}

inline ed::Line subhead(const CaseRecord& st, const std::string& name, const std::string& doName,
                        int doLevel, const std::string& ouName, int ouLevel) {
  return subhead(st.KASETS_MOD.KASE, st.KASETS_MOD.KSUB, name, doName, doLevel, ouName, ouLevel);
}
