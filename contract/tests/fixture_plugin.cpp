// The smallest plug-in a host can load: one document type whose form answers
// the status command and refuses everything else.
#include "qvPluginKit.h"
#include "qvText.h"

#include <memory>

namespace {

constexpr TGUID kFixtureType = qvGuid("{6A1F0C2E-3B4D-4E5F-8A9B-0C1D2E3F4A5B}");

// A form that counts no references and answers only IQvExtention and IQvUnknown, each through the
// same IQvExtention pointer.
class TrivialForm final : public IQvExtention, public qv::AdoptedForm
{
public:
    int32_t QueryInterface(const TGUID &iid, void **obj) override
    {
        if (!obj)
            return QV_E_NOINTERFACE;
        if (iid == IID_IQvExtention || iid == IID_IQvUnknown) {
            *obj = static_cast<IQvExtention *>(this);
            return QV_S_OK;
        }
        *obj = nullptr;
        return QV_E_NOINTERFACE;
    }
    // Both return 1 and count nothing, since the contract leaves reference counting to folder
    // objects.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    QvHandle GetHandle() override { return 0; }
    int32_t Execute(int32_t cmd, intptr_t, intptr_t, IQvUnknown *, const char *&res) override
    {
        // Any other command returns resUnsupported and leaves res as it was.
        if (cmd != cmdGetStatus)
            return resUnsupported;
        // The status record lives inside the form, so the address handed back in res stays valid
        // for as long as the form does; Commands offers cmdGetStatus alone.
        qvCopyText(m_status.Title, "Проба");
        qvCopyText(m_status.InfoHtml, "<b>Проба</b>");
        m_status.Commands = cmdGetStatus;
        m_status.Reserved = 0;
        res = reinterpret_cast<const char *>(&m_status);
        return resOk;
    }

private:
    TExtentionStatus m_status{};
};

// The factory builds a new TrivialForm each time it runs.
const qv::FormType kTypes[] = {
    {kFixtureType, "Проба", "Форма для проверки загрузчика",
     [] { return qv::adoptForm(std::make_unique<TrivialForm>()); }},
};

} // namespace

QV_PLUGIN_EXPORTS(kTypes)
