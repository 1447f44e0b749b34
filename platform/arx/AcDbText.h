// AcDbText.h: single-line text, attribute definitions, attributes and multi-line text.
// Their extents follow the text-extent model of AcDbEntity.h. Texts have no length limit.
#pragma once

#include "platform/arx/AcDbEntity.h"

class AcDbText : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbText)
public:
    AcDbText();
    AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style = AcDbObjectId::kNull,
             double height = 0, double rotation = 0);
    AcGePoint3d position() const { return m_position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    double height() const { return m_height; }
    Acad::ErrorStatus setHeight(double h);
    double rotation() const { return m_rotation; }
    Acad::ErrorStatus setRotation(double r);
    double widthFactor() const { return m_widthFactor; }
    Acad::ErrorStatus setWidthFactor(double f);
    double oblique() const { return m_oblique; }
    Acad::ErrorStatus setOblique(double a);
    const ACHAR* textStringConst() const { return m_text.c_str(); }
    ACHAR* textString() const { return acutNewString(m_text.c_str()); } // heap copy (acutDelString)
    Acad::ErrorStatus setTextString(const ACHAR* text);
    AcDbObjectId textStyle() const { return m_style; }
    Acad::ErrorStatus setTextStyle(AcDbObjectId id);
    // Alignment as the file gave it (72: 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit;
    // vertical 0 baseline, 1 bottom, 2 middle, 3 top) and the alignment point (group 11), which
    // places the text unless it is left on the baseline.
    int vtHorizontalMode() const { return m_halign; }
    int vtVerticalMode() const { return m_valign; }
    AcGePoint3d alignmentPoint() const { return m_alignPt; }
    bool vtHasAlignmentPoint() const { return m_hasAlign; }
    // The extrusion direction: position and alignment point are in its object coordinates.
    AcGeVector3d normal() const { return m_normal; }
    // The point that places the text, in world coordinates.
    AcGePoint3d vtWorldPosition() const;
    void setDatabaseDefaults(AcDbDatabase* db = nullptr) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // Whether transformBy can follow the matrix exactly (else it refuses it, the text unchanged).
    bool vtCanTransformBy(const AcGeMatrix3d& xform);
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    vt::arx::KeptRule vtKeptRule(const std::string& subclass, int code) const override;

protected:
    void vtReadGroup(const resbuf& rb) override;
    void vtWriteTextGroups(AcDbDxfFiler* filer) const;
    // How the matrix stretches the text's height and width and its new slant; a refusal where
    // it cannot follow the matrix exactly.
    Acad::ErrorStatus vtMovedFrame(const AcGeMatrix3d& xform, double& high, double& wide, double& oblique);
    // Whether the alignment point, not the position, places the text.
    bool vtPlacedByAlignment() const { return m_hasAlign && (m_halign != 0 || m_valign != 0); }
    AcGePoint3d m_position, m_alignPt;
    bool m_hasAlign = false;
    int m_halign = 0, m_valign = 0;
    AcGeVector3d m_normal{0, 0, 1};
    double m_height = 0.2, m_rotation = 0, m_widthFactor = 1;
    double m_oblique = 0; // the slant of its characters from upright, radians (clockwise)
    std::string m_text;
    AcDbObjectId m_style;
    std::string m_styleName; // as read, until resolved
};

class AcDbAttributeDefinition : public AcDbText {
    ACRX_DECLARE_MEMBERS(AcDbAttributeDefinition)
public:
    AcDbAttributeDefinition() = default;
    AcDbAttributeDefinition(const AcGePoint3d& position, const ACHAR* text, const ACHAR* tag,
                            const ACHAR* prompt, AcDbObjectId style = AcDbObjectId::kNull);
    const ACHAR* tagConst() const { return m_tag.c_str(); }
    ACHAR* tag() const { return acutNewString(m_tag.c_str()); }
    Acad::ErrorStatus setTag(const ACHAR* tag);
    const ACHAR* promptConst() const { return m_prompt.c_str(); }
    ACHAR* prompt() const { return acutNewString(m_prompt.c_str()); }
    Acad::ErrorStatus setPrompt(const ACHAR* prompt);
    bool isInvisible() const { return (m_flags & 1) != 0; }
    Acad::ErrorStatus setInvisible(bool v);
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    vt::arx::KeptRule vtKeptRule(const std::string& subclass, int code) const override;

protected:
    void vtReadGroup(const resbuf& rb) override;

private:
    std::string m_tag, m_prompt;
    int m_flags = 0;
};

class AcDbAttribute : public AcDbText {
    ACRX_DECLARE_MEMBERS(AcDbAttribute)
public:
    AcDbAttribute() = default;
    const ACHAR* tagConst() const { return m_tag.c_str(); }
    ACHAR* tag() const { return acutNewString(m_tag.c_str()); }
    Acad::ErrorStatus setTag(const ACHAR* tag);
    bool isInvisible() const { return (m_flags & 1) != 0; }
    Acad::ErrorStatus setInvisible(bool v);
    // Takes text, tag, position, alignment, height and style of a definition, placed by the
    // matrix (a reference's block transform) as transformBy places a text.
    Acad::ErrorStatus setAttributeFromBlock(const AcDbAttributeDefinition* def, const class AcGeMatrix3d& blkXform);
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    vt::arx::KeptRule vtKeptRule(const std::string& subclass, int code) const override;

protected:
    void vtReadGroup(const resbuf& rb) override;

private:
    std::string m_tag;
    int m_flags = 0;
};

class AcDbMText : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbMText)
public:
    enum AttachmentPoint {
        kTopLeft = 1, kTopCenter = 2, kTopRight = 3,
        kMiddleLeft = 4, kMiddleCenter = 5, kMiddleRight = 6,
        kBottomLeft = 7, kBottomCenter = 8, kBottomRight = 9
    };
    AcDbMText();
    AcGePoint3d location() const { return m_location; }
    Acad::ErrorStatus setLocation(const AcGePoint3d& p);
    double textHeight() const { return m_height; }
    Acad::ErrorStatus setTextHeight(double h);
    double width() const { return m_width; }
    Acad::ErrorStatus setWidth(double w);
    // The angle of its lines in the object coordinates of its extrusion direction.
    double rotation() const;
    Acad::ErrorStatus setRotation(double r);
    // The extrusion direction: the text lies in a plane of that normal and reads along
    // direction() seen from its side (a mirrored text's normal points away from the viewer).
    AcGeVector3d normal() const { return m_normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    // The direction of its lines, a unit vector in world coordinates (the location is in world
    // coordinates too).
    AcGeVector3d direction() const;
    Acad::ErrorStatus setDirection(const AcGeVector3d& d);
    AttachmentPoint attachment() const { return m_attachment; }
    Acad::ErrorStatus setAttachment(AttachmentPoint a);
    ACHAR* contents() const { return acutNewString(m_contents.c_str()); } // heap copy (acutDelString)
    const ACHAR* contentsConst() const { return m_contents.c_str(); }
    Acad::ErrorStatus setContents(const ACHAR* text);
    AcDbObjectId textStyle() const { return m_style; }
    Acad::ErrorStatus setTextStyle(AcDbObjectId id);
    // Width and height of the text as laid out (the text-extent model).
    double actualWidth() const;
    double actualHeight() const;
    // The four corners of the text's box in world coordinates: top left, top right, bottom
    // left, bottom right, as the text reads (left is where its lines begin).
    void getBoundingPoints(AcGePoint3dArray& points) const;
    void setDatabaseDefaults(AcDbDatabase* db = nullptr) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
    vt::arx::KeptRule vtKeptRule(const std::string& subclass, int code) const override;

protected:
    void vtReadGroup(const resbuf& rb) override;

private:
    AcGePoint3d m_location;
    double m_height = 0.2, m_width = 0, m_rotation = 0;
    AcGeVector3d m_normal{0, 0, 1};
    // The direction as the file gave it (group 11) or as set; without one, the rotation places
    // the lines.
    AcGeVector3d m_direction{1, 0, 0};
    bool m_hasDirection = false;
    AttachmentPoint m_attachment = kTopLeft;
    std::string m_contents, m_chunks; // m_chunks: group-3 parts of a text read from a file
    AcDbObjectId m_style;
    std::string m_styleName;
};

namespace vt::arx {
// The id of a text style by name in the database (null when absent), and the name of an id.
AcDbObjectId TextStyleByName(AcDbDatabase* db, const std::string& name);
std::string TextStyleName(AcDbObjectId id);
} // namespace vt::arx
