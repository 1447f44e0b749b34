// AcadView.h: the view of one document: a child window of the host's frame that draws the
// document's current space as that document's zoom shows it. Every open document has its own
// view; the current document's is shown and the others are hidden.
#pragma once

#include "platform/mfc/CWnd.h"

class AcApDocument;

namespace vt::host {

class AcadView : public CWnd {
public:
    explicit AcadView(AcApDocument* doc) : m_doc(doc) {}
    AcApDocument* document() const { return m_doc; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    AcApDocument* m_doc;
};

} // namespace vt::host
