// AsdkDocReactor.h: the document reactor of the plug-in: it selects each document's list as the
// host creates, activates and destroys documents, sets up the document's panes, lets the keynote
// tree follow the document, and hands an opened drawing to its data-manager interface once.
#pragma once

#include "platform/host/AcApDocManager.h"

class DocumentState;

class AsdkDocReactor : public AcApDocManagerReactor {
public:
    explicit AsdkDocReactor(DocumentState* state) : m_state(state) {}
    ~AsdkDocReactor() override = default;

    void documentCreateStarted(AcApDocument* doc) override;
    void documentCreated(AcApDocument* doc) override;
    void documentToBeDestroyed(AcApDocument* doc) override;
    void documentBecameCurrent(AcApDocument* doc) override;
    void documentToBeActivated(AcApDocument* doc) override;
    void documentToBeDeactivated(AcApDocument* doc) override;
    void documentActivationModified(bool activation) override;
    void documentActivated(AcApDocument* doc) override;

private:
    DocumentState* m_state;
};

// Hands the current document's drawing to its data-manager interface as just opened (the
// interface hears of it once). With freshInterface, an interface registered for the drawing's
// name before is replaced by a new one: the drawing was opened again.
void HandOpenedDrawing(bool freshInterface);
