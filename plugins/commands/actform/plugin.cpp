// qv_actform: receiving act print and container messages, one export.
#include "actprint.h"
#include "qv/reportpreview.h"
#include "qvUiPrompter.h"

#include <QFileDialog>

namespace {

class ActWindowUi : public qv::act::ActUi
{
public:
    QString chooseFolder(const QString &start) override
    {
        return QFileDialog::getExistingDirectory(nullptr, QString(), start);
    }
    void preview(const qv::report::PreparedReport &pages) override
    {
        qv::report::showPreview(pages, nullptr, nullptr, qv::report::documentExportFormats());
    }
    void error(const QString &text) override { qv::UiPrompter::standard().error(nullptr, text); }
};

} // namespace

QV_EXPORT void RecActExtExecute(int32_t Cmd, intptr_t, intptr_t, IQvUnknown *Folder, const char **)
{
    try {
        ActWindowUi ui;
        qv::act::execute(Cmd, Folder, ui, {qv::cmd::OutputFolder::hostIniPath(), qv::report::fontMeasurer()});
    } catch (...) {
        // Nothing may cross into the caller; files written so far stay.
    }
}
