#pragma once
// The data gate: the one object through which the host reaches the database.
// Gates are compiled into the host (found by GUID text in the gate registry) or
// come from a gate library through its AllocGate export.
//
// Texts a gate returns (Data, ErrorText, packet texts) are the gate's buffers,
// valid until its next call that rewrites them; the caller copies them at once
// (or takes a data text's bytes over, see IDbGateData).

#include "qvIntrf.h"

#include <QByteArray>

constexpr TGUID IID_IDbGate = qvGuid("{F4A09A9D-DB2A-4C06-8B87-0CD6F873B46A}");
constexpr TGUID GateID_Ado = qvGuid("{29EF15E8-0C3B-40EB-8349-D35FAB4E3438}");
constexpr TGUID GateID_Bde = qvGuid("{25C0AA72-5F0F-4287-9DDE-3AF0C7D8CAB9}");

// Owned by the host; a gate keeps the pointer and reads the record at each Connect.
#pragma pack(push, 1)
struct TLoginInfo {
    uint8_t Integrated; // non-zero: the platform account (integrated security)
    char UserName[QV_TEXT_SIZE];
    char Password[QV_TEXT_SIZE];
};
#pragma pack(pop)

enum : uint8_t {
    gateModeExecute = 0, // no result set
    gateModeOpen = 1,    // a result set, returned as a data packet
    gateModeAuto = 2,    // refused by every gate
};

class IDbGate : public IQvUnknown
{
public:
    virtual void SetLoginInfo(const TLoginInfo *Info) = 0;
    virtual void SetConnectionXml(const char *Xml) = 0;
    virtual bool IsConnected() = 0;
    virtual bool SupportsMultiRecordset() = 0;
    virtual bool Connect(const char *&ErrorText) = 0;
    virtual bool Disconnect() = 0;
    virtual bool Execute(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode,
                         bool RollbackOnFail) = 0;
    // Packets[0..Count-1] are the packet texts of the statement's result sets.
    virtual bool ExecuteMulti(const char *SQL, const char *const *&Packets, int32_t &Count,
                              const char *&ErrorText, bool Reserved) = 0;
    virtual bool ExecuteParams(const char *SQL, const char *ParamNames, const QVariant &Params,
                               const char *&Data, const char *&ErrorText, uint8_t Mode, bool RollbackOnFail) = 0;

protected:
    ~IDbGate() = default;
};

// A gate may also answer this interface (through QueryInterface on the gate,
// or on the navigator that runs statements through it): its caller may then
// take the bytes of the data text the gate handed out last instead of copying
// them, which for the packet of a large view is as dear as making it.
constexpr TGUID IID_IDbGateData = qvGuid("{6E0B2C54-3F1D-4B8A-9C27-5D4A1E8F0B63}");

class IDbGateData : public IQvUnknown
{
public:
    // Data: the text the gate's last Execute or ExecuteParams handed out. True:
    // Bytes holds that very text (a NUL after it) as its own, so Data stays
    // valid as long as Bytes does, and the gate's next call writes elsewhere.
    // False (not that text, or one the gate keeps): Bytes is untouched and the
    // caller copies the text as usual.
    virtual bool TakeData(const char *Data, QByteArray &Bytes) = 0;

protected:
    ~IDbGateData() = default;
};

extern "C" {
// A gate factory (compiled-in gates and a gate library's AllocGate): *Gate is
// cleared first and stays null when GuidText is not exactly the gate's own
// upper-case braced GUID text ("Bad database gate identifier" for the caller).
using TAllocGate = void (*)(IDbGate **Gate, const char *GuidText);
}
