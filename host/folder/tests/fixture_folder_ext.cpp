// A plug-in whose one document type answers as the test tells it: through the
// folder's navigator it reads the user variables "fx.result" (the result code)
// and "fx.packet" (the packet of keys) and writes "fx.cmd" (the last command).

#include "qvIntrf.h"

#include <QByteArray>
#include <cstring>

namespace {

class FixtureForm : public IQvExtention
{
public:
    int32_t QueryInterface(const TGUID &, void **obj) override
    {
        *obj = nullptr;
        return QV_E_NOINTERFACE;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    QvHandle GetHandle() override { return 0; }
    int32_t Execute(int32_t Cmd, intptr_t, intptr_t, IQvUnknown *Host, const char *&Res) override
    {
        Res = nullptr;
        IFolder *folder = nullptr;
        if (!Host || Host->QueryInterface(IID_IFolder, reinterpret_cast<void **>(&folder)) != QV_S_OK)
            return resFailed;
        INavigator *nav = nullptr;
        folder->GetNavigator(nav);
        folder->Release();
        if (!nav)
            return resFailed;
        nav->SetUserVariable("fx.cmd", QVariant(Cmd), false, true);
        m_packet = nav->GetUserVariable("fx.packet").toByteArray();
        Res = m_packet.isNull() ? nullptr : m_packet.constData();
        return nav->GetUserVariable("fx.result").toInt();
    }

private:
    QByteArray m_packet;
};

FixtureForm form;

} // namespace

QV_EXPORT void InitAppScreen(void *, void *) {}
QV_EXPORT void DeInitAppScreen() {}
QV_EXPORT int32_t GetSupportedQvExtentionCount()
{
    return 1;
}
QV_EXPORT void GetSupportedQvExtention(int32_t, TExtentionInfo *) {}
QV_EXPORT void GetQvExtention(const char *GuidText, IQvExtention **Ext)
{
    *Ext = nullptr;
    if (GuidText && std::strcmp(GuidText, "{7E0C2D4A-1B3F-4C5D-8E9F-A0B1C2D3E4F5}") == 0)
        *Ext = &form;
}
