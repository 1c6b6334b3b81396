/*
 * Returns the built-in report definition as XML text for an A4 portrait page whose margins of 15
 * and 10 leave a width of 185 (210 − 15 − 10), the width that the title, the two columns (90 + 95)
 * and the footer line fill. Fields in brackets such as [frxTab.NAME] name the frxTab dataset and
 * its NAME and VORNAME fields declared above them. [Date], [Page] and [TotalPages] appear in the
 * title and footer. The mReportname text is left empty.
 */
#include "reports/ReportTemplate.h"

namespace qel::reports {

QString builtInTemplate()
{
    // A raw string literal, so the XML's quotes need no escaping; a field added to a band must
    // also be declared in the dataset element.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="NEUER_REPORT" title="Neuer Report">
  <page paper="A4" orientation="portrait" left="15" right="10" top="10" bottom="10" font-family="DejaVu Sans" font-size="9"/>
  <dataset name="frxTab">
    <field name="NAME"/>
    <field name="VORNAME"/>
  </dataset>
  <band type="reporttitle" name="ReportTitle1" height="14">
    <text name="mTitel" width="185" height="8" font-size="14" bold="true">Neuer Report</text>
    <text name="mReportname" top="8" width="120" height="4" font-size="7"></text>
    <text name="mDatum" left="125" top="8" width="60" height="4" font-size="7" align="right">Stand: [Date]</text>
  </band>
  <band type="columnheader" name="ColumnHeader1" height="6">
    <text width="90" height="6" bold="true" frame="bottom">Name</text>
    <text left="90" width="95" height="6" bold="true" frame="bottom">Vorname</text>
  </band>
  <band type="masterdata" name="MasterData1" dataset="frxTab" height="5" keep-together="true">
    <text width="90" height="5" can-grow="true">[frxTab.NAME]</text>
    <text left="90" width="95" height="5" can-grow="true">[frxTab.VORNAME]</text>
  </band>
  <band type="pagefooter" name="PageFooter1" height="6">
    <line top="1" width="185" height="0" frame-width="0.2"/>
    <text top="2" width="185" height="4" font-size="7" align="right">Seite [Page] von [TotalPages]</text>
  </band>
</report>
)");
}

} // namespace qel::reports
