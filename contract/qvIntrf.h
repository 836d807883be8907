#pragma once
// The contract between qvhost and its plug-in and command libraries.
//
// Binding rules on this platform:
// - Texts cross as NUL-terminated UTF-8. A text handed out (an out `const char*`)
//   belongs to the side that returned it and stays valid until that side's next
//   call of the same kind; the receiver copies it at once and never frees it.
// - Data sets cross as data packets: the XML text of a client dataset.
// - Param1/Param2 and window handles are pointer-sized integers (a QWidget*).
// - Variants are QVariant (host and plug-ins link one Qt): an invalid QVariant is
//   Empty, a valid one whose isNull() holds is Null; the two are never mixed up.
// - Interfaces handed out through out parameters are borrowed: valid for the
//   call in which they were obtained. Only folder objects count references;
//   a caller that keeps one past the call takes AddRef and later Release.
// - No exception crosses a module boundary: every export and every interface
//   method turns failures into the results below.

#include "qvGuid.h"

#include <QVariant>
#include <cstdint>

using QvHandle = uintptr_t;

constexpr int QV_TEXT_SIZE = 1024; // bytes of each fixed text field, NUL included

// ---------------------------------------------------------------- codes

enum : int32_t {
    cmdGetStatus = 1,
    cmdMultiSelect = 2, // a mask bit only, never sent
    cmdDocNew = 16,
    cmdDocEdit = 32,
    cmdDocReserved = 64,
    cmdDocDelete = 128,
    cmdDocCopy = 512,
    cmdDocPrint = 4096,
    cmdDocPreview = 8192,
    cmdDocSaveToFile = 0x4000,
    cmdDocFavorites = 0x10000,
    // host-internal folder commands
    cmdFolderFetch = 0x100000,
    cmdFolderLoad = 0x200000,
    cmdFolderReload = 0x400000,
    cmdGurPrint = 0x10000000,
    cmdGurReserved = 0x20000000,
};

enum : int32_t {
    resOk = 0,
    resCancelled = 1,
    resChanged = 0x100,
    resDeleted = 0x200,
    resFailed = -1,
    resNoData = 0x8000000, // common to every error code
    resUnknownEntity = 0x8000010,
    resUnsupported = 0x8000020,
    resBadSelection = 0x8000100,
};

// Results of QueryInterface.
constexpr int32_t QV_S_OK = 0;
constexpr int32_t QV_E_NOINTERFACE = int32_t(0x80004002u);

// ---------------------------------------------------------------- records

struct TRefExecuteParam {
    char Filter[QV_TEXT_SIZE] = {};        // client-side filter of the list, used when not empty
    char FilterCaption[QV_TEXT_SIZE] = {}; // caption of that filter
    char Condition[QV_TEXT_SIZE] = {};     // replaces the folder's condition when not empty
    char Description[QV_TEXT_SIZE] = {};   // replaces the description, with Condition
    char KeyFields[QV_TEXT_SIZE] = {};     // ";"-separated; empty: the entity's key parameters
    QVariant KeyValue;                     // key or list of keys; invalid (Empty): none
};

struct TExtentionInfo {
    TGUID Guid;
    char Name[QV_TEXT_SIZE];
    char Description[QV_TEXT_SIZE];
};

// Kept inside the plug-in form; Execute(cmdGetStatus) hands its address back in Res.
struct TExtentionStatus {
    char Title[QV_TEXT_SIZE];
    char InfoHtml[QV_TEXT_SIZE];
    int32_t Commands;
    int32_t Reserved;
};

// ---------------------------------------------------------------- interfaces

class IQvUnknown
{
public:
    virtual int32_t QueryInterface(const TGUID &iid, void **obj) = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

protected:
    ~IQvUnknown() = default;
};

constexpr TGUID IID_IQvUnknown = qvGuid("{00000000-0000-0000-C000-000000000046}");

class IQvExtention;
class IFolder;

constexpr TGUID IID_INavigator = qvGuid("{059F7338-9231-4833-90E6-2E353D367D43}");
class INavigator : public IQvUnknown
{
public:
    virtual QvHandle GetAppHandle() = 0;
    virtual QvHandle GetMainWindow() = 0;
    // Mode: 0 execute, 1 open (Data receives a packet).
    virtual bool OpenQuery(const char *SQL, const char *&Data, const char *&ErrorText, uint8_t Mode,
                           bool ShowError, bool Reserved) = 0;
    // Packets[0..Count-1] are packet texts held by the host until its next call.
    virtual bool OpenMultiQuery(const char *SQL, const char *const *&Packets, int32_t &Count,
                                const char *&ErrorText, bool ShowError, bool Reserved) = 0;
    virtual bool OpenQueryParams(const char *SQL, const char *ParamNames, const QVariant &Params,
                                 const char *&Data, const char *&ErrorText, uint8_t Mode, bool ShowError,
                                 bool Reserved) = 0;
    virtual int32_t SelectFromFolder(const TGUID &EntityGUID, const TRefExecuteParam *Param, int32_t Commands,
                                     IQvExtention *Caller, const char *&Data) = 0;
    virtual int32_t ExecFolderCommand(const TGUID &EntityGUID, int32_t Cmd, const TRefExecuteParam *Param,
                                      int32_t Commands, IQvUnknown *Caller, const char *&Data) = 0;
    virtual const char *GetUserInfo(uint8_t Index) = 0;
    virtual QVariant GetUserVariable(const char *Name) = 0;
    virtual void SetUserVariable(const char *Name, const QVariant &Value, bool Reserved, bool NoSave) = 0;

protected:
    ~INavigator() = default;
};

constexpr TGUID IID_IFolder = qvGuid("{08938BB0-9EBD-4AE4-BB85-9638B34AEF29}");
class IFolder : public IQvUnknown
{
public:
    virtual const char *GetEntityGUID() = 0; // nullptr when the folder has no entity
    virtual const char *GetCatalogName() = 0;
    virtual const char *GetCaption() = 0;
    virtual const char *GetHeading() = 0;
    virtual const char *GetDescription() = 0;
    virtual bool HasData() = 0;
    virtual void GetExtention(IQvExtention *&Ext) = 0;
    virtual void GetNavigator(INavigator *&Nav) = 0;
    virtual int32_t GetDataCount() = 0; // -1 when there is no list
    virtual const char *GetData() = 0;
    virtual int32_t GetSelectedCount() = 0; // -1 when there is no list
    virtual const char *GetSelected() = 0;
    virtual const char *GetFields() = 0;
    virtual void GetParent(IFolder *&Parent) = 0;
    virtual int32_t GetChildCount() = 0;
    virtual void GetChild(int32_t Index, IFolder *&Child) = 0;

protected:
    ~IFolder() = default;
};

constexpr TGUID IID_IQvExtention = qvGuid("{EF3A91D1-461A-4134-9DFD-7529CB077F7B}");
class IQvExtention : public IQvUnknown
{
public:
    virtual QvHandle GetHandle() = 0;
    // For cmdGetStatus, Res receives the address of the form's TExtentionStatus
    // (see qvStatusOf); for resChanged and resDeleted, a packet of keys.
    virtual int32_t Execute(int32_t Cmd, intptr_t Param1, intptr_t Param2, IQvUnknown *Host,
                            const char *&Res) = 0;

protected:
    ~IQvExtention() = default;
};

inline const TExtentionStatus *qvStatusOf(const char *res)
{
    return reinterpret_cast<const TExtentionStatus *>(res);
}

// ---------------------------------------------------------------- exports

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
// HostApplication: the host's QApplication; HostScreen: not read.
using TInitAppScreen = void (*)(void *HostApplication, void *HostScreen);
using TDeInitAppScreen = void (*)();
using TGetSupportedQvExtentionCount = int32_t (*)();
using TGetSupportedQvExtention = void (*)(int32_t Index, TExtentionInfo *Info);
using TGetQvExtention = void (*)(const char *GuidText, IQvExtention **Ext);
// Entry of a command library ("LoadOrderExtExecute", "BllExtExecute", ...).
using TExtExecute = void (*)(int32_t Cmd, intptr_t Param1, intptr_t Param2, IQvUnknown *Folder,
                             const char **Res);
}

inline constexpr const char *qvExportNames[] = {"InitAppScreen", "DeInitAppScreen", "GetSupportedQvExtentionCount",
                                                "GetSupportedQvExtention", "GetQvExtention"};
