/*
 * Runs the host's document commands against a DocumentEditor. Execute closes the editor's
 * documents, clears the status, holds the host's folder for the call and loads the folder's
 * selected packet, then dispatch picks the command. GetStatus fills m_status with the allowed
 * commands. New, Edit and Copy show the form modally, and Delete drops documents; each hands back
 * the packet of result keys. Res then points into m_status or m_result, and these are replaced by
 * later calls.
 */
#include "docextension.h"

#include "qvText.h"

namespace qv {

namespace {

// Holds the host's folder for one command and lets it go however the command ends.
class HeldFolder
{
public:
    HeldFolder(SqlLink &link, IQvUnknown *host)
        : m_link(link)
    {
        void *obj = nullptr;
        if (host && host->QueryInterface(IID_IFolder, &obj) == QV_S_OK)
            m_folder = static_cast<IFolder *>(obj);
        m_link.attach(m_folder);
    }
    ~HeldFolder()
    {
        // Detached before the release, so the link never holds a folder already let go.
        m_link.detach();
        if (m_folder)
            m_folder->Release();
    }
    IFolder *get() const { return m_folder; }

private:
    SqlLink &m_link;
    IFolder *m_folder = nullptr;
};

} // namespace

int32_t DocExtension::QueryInterface(const TGUID &iid, void **obj)
{
    if (!obj)
        return QV_E_NOINTERFACE;
    // Both interfaces resolve to this same object; no AddRef is made, since counting changes
    // nothing here.
    if (iid == IID_IQvExtention || iid == IID_IQvUnknown) {
        *obj = static_cast<IQvExtention *>(this);
        return QV_S_OK;
    }
    *obj = nullptr;
    return QV_E_NOINTERFACE;
}

int32_t DocExtension::Execute(int32_t Cmd, intptr_t Param1, intptr_t Param2, IQvUnknown *Host, const char *&Res)
{
    try {
        DocumentEditor &ed = docEditor();
        ed.closeDocuments();
        m_status = TExtentionStatus{};
        HeldFolder folder(ed.sql(), Host);
        if (!folder.get())
            return resFailed; // the host did not hand over a folder
        // A packet that fails to load leaves the selection closed rather than half loaded.
        if (const char *selected = folder.get()->GetSelected())
            if (!ed.selected().loadPacket(QByteArray(selected)))
                ed.selected().close();
        return dispatch(Cmd, Param1, Param2, folder.get(), Res);
    } catch (...) {
        return resFailed;
    }
}

int32_t DocExtension::dispatch(int32_t cmd, intptr_t param1, intptr_t param2, IFolder *folder, const char *&res)
{
    DocumentEditor &ed = docEditor();
    const int count = ed.selectedCount(); // -1: no selection
    switch (cmd) {
    case cmdGetStatus:
        m_status.Commands = cmdDocNew;
        // One row allows Edit, Delete and Copy. Another non-negative count, say 3, allows Edit and
        // Delete only when the editor edits any selection, and the info text then shows 3.
        if (count == 1) {
            m_status.Commands |= cmdDocEdit | cmdDocDelete | cmdDocCopy;
        } else if (count >= 0 && ed.editsAnySelection()) {
            m_status.Commands |= cmdDocEdit | cmdDocDelete;
            const QString html = QStringLiteral("<p><b>выбранно элементов: ") + QString::number(count)
                                 + QStringLiteral("</b></p><p>") + QStringLiteral("</p>");
            qvCopyText(m_status.InfoHtml, html.toUtf8().constData());
        }
        m_status.Commands |= extraCommands(count);
        // Res points at the member itself, so it reads what the next Execute leaves there.
        res = reinterpret_cast<const char *>(&m_status);
        return resOk;
    case cmdDocNew:
        ed.resetResults();
        ed.startNew();
        return runModal(cmd, res);
    case cmdDocEdit:
    case cmdDocCopy:
        if (count != 1)
            return resBadSelection;
        ed.resetResults();
        if (!ed.loadDocument(cmd == cmdDocCopy)) {
            ed.reportRefused(dialogs(), dialogParent());
            // A refused load still answers resOk after the message, unlike a refused delete.
            return resOk;
        }
        return runModal(cmd, res);
    case cmdDocDelete:
        // No selection (-1) or none chosen (0) leaves nothing to delete.
        if (count < 1)
            return resOk;
        ed.resetResults();
        if (!ed.dropDocument()) {
            ed.reportRefused(dialogs(), dialogParent());
            return resCancelled;
        }
        return answerKeys(resDeleted, res);
    default:
        return otherCommand(cmd, param1, param2, folder, res);
    }
}

int32_t DocExtension::runModal(int32_t cmd, const char *&res)
{
    aboutToShow(cmd);
    runWindow();
    // Keys saved by "Применить" count even when the form closed with "Отмена":
    // the folder must show what the database now holds.
    return answerKeys(resChanged, res);
}

int32_t DocExtension::answerKeys(int32_t code, const char *&res)
{
    ClientDataSet &keys = docEditor().resultKeys();
    // With no keys saved or dropped, the answer is resCancelled whatever the command.
    if (!keys.isActive() || keys.isEmpty())
        return resCancelled;
    // The packet is kept in the member so the pointer outlives this call.
    m_result = keys.packet();
    res = m_result.constData();
    return code;
}

} // namespace qv
