// CatalogData.h: the catalogue the catalogue widgets' tests serve from the loopback portal:
// worksheet N-DOORS of system ARCH (a naming mark, a material chosen by picture, hardware
// chosen by picture, a width outside the search, the manufacturer selector, a product list
// after it), its lists (the material list's items carry pictures), and two manufacturers:
// Doorworks with a logo and a contact address, product groups with shared values (the shared
// "Width" has the same label as a product's "width") and a group without products; Glassline
// without a contact.
#pragma once

namespace vt::ui::test {

inline const char* kDoorsCatalogue = R"(<?xml version="1.0" encoding="UTF-8"?>
<pmcatalog activeSystem="ARCH" catalogDate="2026-01-15T09:00:00Z" catalogName="Doors" defaultSystemCode="ARCH"
           formatVersion="3" idPrefix="DR" imageBaseURI="catalog_images/" usage="test">
  <pmbreakdown>
    <system sysID="ARCH" desc="Architecture">
      <root snID="R-ARCH" name="Architecture" type="root" title="Architecture">
        <children>
          <node snID="N-DOORS" name="Doors" type="worksheet" title="Door schedule" instance="true">
            <propList>
              <propDefn propDefnID="P-MARK" name="Mark" dataType="string" mutab="REQD" pmFilter="true"/>
              <propDefn propDefnID="P-MAT" name="Material" listType="LIST_LOOKUP_SINGLE" listREF="L-MAT" productDesc="Material" pmFilter="true" pmSel="xSUB"/>
              <propDefn propDefnID="P-HW" name="Hardware" productDesc="Hardware" pmFilter="true" pmSel="#sub"/>
              <propDefn propDefnID="P-WIDTH" name="Width" productDesc="Width"/>
              <propDefn propDefnID="P-MFG" name="Manufacturer" listType="MFG_LIST" listREF="L-MFG" pmFilter="true" pmSel="SUB"/>
              <propDefn propDefnID="P-PROD" name="Product" listType="PRODUCT_LIST" listREF="L-PROD" pmFilter="true"/>
            </propList>
          </node>
        </children>
      </root>
    </system>
    <system sysID="INT" desc="Interiors">
      <root snID="R-INT" name="Interiors" type="root" title="Interiors"/>
    </system>
  </pmbreakdown>
  <globalList>
    <function functionID="F-DOORS" title="Doors">
      <list listID="L-MAT" title="Materials">
        <item l="Wood" v="wood" img="swatch-wood.bmp"/>
        <item l="Steel" v="steel" img="swatch-steel.bmp"/>
      </list>
      <list listID="L-MFG" title="Door makers">
        <item l="Doorworks" v="M-DOORWORKS"/>
        <item l="Glassline" v="M-GLASSLINE"/>
      </list>
      <list listID="L-PROD" title="Door products">
        <item l="F-100" v="F-100"/>
        <item l="F-200" v="F-200"/>
      </list>
      <list listID="L-FINISH" title="Finishes">
        <item l="Primed" v="primed"/>
        <item l="Signal white" v="9003"/>
      </list>
    </function>
  </globalList>
  <manufacturer>
    <mfg mfgID="M-DOORWORKS" name="Doorworks" img="logo-doorworks.bmp">
      <contactInfo contactName="Sales" city="Bergen" uri="http://doorworks.test/contact"/>
      <pmdata>
        <pmgroup pmgroupID="G-FLUSH" desc="Flush doors" type="door">
          <product>
            <pmn pmnID="PM-F100" model="F-100" img="door-f100.bmp">
              <prop propID="V-F100-W" name="width" desc="Width" dispValue="900"/>
              <prop propID="V-F100-M" name="Material" desc="Material" dispValue="Wood"/>
              <prop propID="V-F100-C" name="Colour" desc="Colour" dispValue="Natural oak, clear lacquer"/>
            </pmn>
            <pmn pmnID="PM-F200" model="F-200">
              <prop propID="V-F200-M" name="Material" desc="Material" dispValue="Steel"/>
            </pmn>
          </product>
          <shared>
            <prop propID="V-FLUSH-W" name="Width" desc="Leaf width" dispValue="800 to 1000"/>
            <prop propID="V-FLUSH-F" name="Finish" desc="Finish" dispValue="Primed" listREF="L-FINISH"/>
            <prop propID="V-FLUSH-H" name="Hardware" desc="Hardware" dispValue="Lever set"/>
          </shared>
          <systemMapping><map snREF="N-DOORS"/></systemMapping>
        </pmgroup>
        <pmgroup pmgroupID="G-SPARE" desc="Spare parts" type="door">
          <systemMapping><map snREF="N-DOORS"/></systemMapping>
        </pmgroup>
      </pmdata>
    </mfg>
    <mfg mfgID="M-GLASSLINE" name="Glassline">
      <pmdata>
        <pmgroup pmgroupID="G-GLAZED" desc="Glazed doors" type="door">
          <product>
            <pmn pmnID="PM-G1" model="G-1">
              <prop propID="V-G1-M" name="Material" desc="Material" dispValue="Glass"/>
            </pmn>
          </product>
          <systemMapping><map snREF="N-DOORS"/></systemMapping>
        </pmgroup>
      </pmdata>
    </mfg>
  </manufacturer>
</pmcatalog>
)";

} // namespace vt::ui::test
