/*
 * Loads plug-in libraries on demand and builds report and command entries from the start-up's
 * rows. An entry asks the manager for its library by path. The manager checks that the path lies
 * directly in the host folder and keeps one library per file, whatever the load gave. The entry
 * then gets its extension from the library's GetQvExtention by GUID and keeps it. Click runs an
 * entry's extension with its two parameter texts.
 */
#include "qvextension.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString missingExport(const QString &path, const char *name)
{
    return QStringLiteral("Исключительная ситуация при загрузке библиотеки \r\nрасширений ") + path
           + QStringLiteral("\r\n функция ") + QLatin1String(name);
}

// Resolves an export into a typed function pointer; false when the module lacks it.
template <class F>
bool bind(const qv::DynamicLibrary &module, const char *name, F &fn)
{
    fn = reinterpret_cast<F>(module.resolve(name));
    return fn != nullptr;
}

} // namespace

// ------------------------------------------------------------------ libraries

bool TQvExtLibrary::Load(void *hostApplication, QString &error)
{
    error.clear();
    // A module that fails to open is refused with the loader's text as Reason, while error stays
    // cleared.
    if (!m_module.load(m_path)) {
        m_state = Refused;
        m_reason = m_module.errorString();
        return false;
    }
    const char *missing = nullptr;
    if (!bind(m_module, "InitAppScreen", InitAppScreen))
        missing = "InitAppScreen";
    else if (!bind(m_module, "DeInitAppScreen", DeInitAppScreen))
        missing = "DeInitAppScreen";
    // InitAppScreen runs as soon as both its exports resolve, before the other three are looked
    // up, so a library lacking a later export has already been initialised.
    if (!missing) {
        InitAppScreen(hostApplication, nullptr);
        if (!bind(m_module, "GetQvExtention", GetQvExtention))
            missing = "GetQvExtention";
        else if (!bind(m_module, "GetSupportedQvExtentionCount", GetSupportedQvExtentionCount))
            missing = "GetSupportedQvExtentionCount";
        else if (!bind(m_module, "GetSupportedQvExtention", GetSupportedQvExtention))
            missing = "GetSupportedQvExtention";
    }
    // Any missing export clears all five pointers, so a caller testing a pointer finds none on a
    // refused library.
    if (missing) {
        InitAppScreen = nullptr;
        DeInitAppScreen = nullptr;
        GetQvExtention = nullptr;
        GetSupportedQvExtentionCount = nullptr;
        GetSupportedQvExtention = nullptr;
        m_state = Refused;
        m_reason = missingExport(m_path, missing);
        error = m_reason;
        return false;
    }
    m_state = Loaded;
    m_reason.clear();
    return true;
}

TQvExtLibrarysManager::TQvExtLibrarysManager(QString hostDir, void *hostApplication)
    : m_hostDir(std::move(hostDir)), m_app(hostApplication)
{
}

QString TQvExtLibrarysManager::LibraryPath(const QString &fileName) const
{
    return QDir(m_hostDir).filePath(qv::nativeLibraryName(fileName));
}

namespace {

// A library of the metadata is a file of the plug-in folder: a name with a folder
// of its own or a ".." could make the host run any file's constructors.
bool inPluginFolder(const QString &path, const QString &folder)
{
    // A path written with backslashes never counts as a file of the folder.
    if (path.contains(u'\\'))
        return false;
    // Any ".." segment refuses the path, even one that cleanPath would fold back into the folder.
    for (const QString &part : path.split(u'/'))
        if (part == QLatin1String(".."))
            return false;
    const QFileInfo file(QDir::cleanPath(path));
    // The cleaned path must be absolute, name a file and have exactly the plug-in folder as its
    // directory; folder/sub/x fails.
    return file.isAbsolute() && !file.fileName().isEmpty()
           && file.absolutePath() == QDir::cleanPath(QDir(folder).absolutePath());
}

// The file the loader would open lies in the plug-in folder itself: a link
// inside the folder may point anywhere, and the loader follows it.
bool canonicallyInPluginFolder(const QString &resolved, const QString &folder)
{
    const QFileInfo file(resolved);
    if (!file.exists())
        return true; // nothing to open: the load fails on its own
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // Links are resolved on both sides; a folder with no canonical path gives an empty text and
    // refuses the file.
    return !canonicalFolder.isEmpty() && QFileInfo(file.canonicalFilePath()).absolutePath() == canonicalFolder;
}

} // namespace

TQvExtLibrary *TQvExtLibrarysManager::GetLibrary(const QString &path, QString *error)
{
    if (error)
        error->clear();
    if (path.trimmed().isEmpty())
        return nullptr;
    // Refused paths are keyed by their text as given and compared case-sensitively, so a repeat of
    // the same text returns the same refused library without its message.
    if (!inPluginFolder(path, m_hostDir) || !canonicallyInPluginFolder(qv::resolveLibraryPath(path), m_hostDir)) {
        for (int i = 0; i < m_keys.size(); ++i)
            if (m_keys[i] == path)
                return m_libs[std::size_t(i)].get();
        // Refused before anything is opened, and kept so that it is explained once.
        auto lib = std::make_unique<TQvExtLibrary>(path);
        lib->Refuse(QStringLiteral("Исключительная ситуация при загрузке библиотеки \r\nрасширений ") + path
                    + QStringLiteral("\r\n библиотека должна быть файлом папки модулей ")
                    + QDir::toNativeSeparators(m_hostDir));
        if (error)
            *error = lib->Reason();
        m_keys.append(path);
        m_libs.push_back(std::move(lib));
        return m_libs.back().get();
    }
    const QString resolved = qv::resolveLibraryPath(path);
    // Accepted paths are keyed by the resolved path and compared without case, so two spellings of
    // one file share a library.
    for (int i = 0; i < m_keys.size(); ++i)
        if (m_keys[i].compare(resolved, Qt::CaseInsensitive) == 0)
            return m_libs[std::size_t(i)].get();
    // The library joins the list whatever Load gives, so that a refused one is
    // neither loaded nor initialised a second time.
    auto lib = std::make_unique<TQvExtLibrary>(resolved);
    QString why;
    // Load's result goes unchecked; the library's state records it, and why carries any message.
    lib->Load(m_app, why);
    if (error)
        *error = why;
    m_keys.append(resolved);
    m_libs.push_back(std::move(lib));
    return m_libs.back().get();
}

// ------------------------------------------------------------------ entries

void TQvExtention::LoadFromDataSet(const qv::RowSource &rows, int row, const std::vector<int> &c)
{
    qvExt_id = qv::rowInt(rows, row, c[0]);
    img_code = qv::rowInt(rows, row, c[1]);
    entity_code = qv::rowInt(rows, row, c[2]);
    qvExtName = qv::rowShortText(rows, row, c[3]);
    qvExtDll = qv::rowShortText(rows, row, c[4]);
    qvExtGUID = qv::rowShortText(rows, row, c[5]);
    qvExtHint = qv::rowShortText(rows, row, c[6]);
    qvExtParam1 = qv::rowShortText(rows, row, c[7]);
    qvExtParam2 = qv::rowShortText(rows, row, c[8]);
    // Anything but exactly "Y" becomes "N", including null, "y" or " Y".
    addSpliter = qv::rowText(rows, row, c[9]) == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
}

IQvExtention *TQvExtention::GetExtention(TQvExtLibrarysManager &libraries, QString *error)
{
    if (error)
        error->clear();
    // Tried only while no extension is kept. A failed attempt leaves m_ext null, so the next call
    // asks again, and the manager answers from its list.
    if (!m_ext && !qvExtGUID.isEmpty() && !qvExtDll.isEmpty()) {
        TQvExtLibrary *lib = libraries.GetLibrary(libraries.LibraryPath(qvExtDll), error);
        if (lib && lib->GetQvExtention) {
            // GetQvExtention receives the GUID as UTF-8 bytes, kept alive for the call.
            const QByteArray guid = qvExtGUID.toUtf8();
            lib->GetQvExtention(guid.constData(), &m_ext);
        }
    }
    return m_ext;
}

int32_t TQvExtention::Execute(TQvExtLibrarysManager &libraries, int32_t cmd, intptr_t param1, intptr_t param2,
                              IQvUnknown *host, const char *&res, QString *error)
{
    IQvExtention *ext = GetExtention(libraries, error);
    if (!ext)
        return resUnsupported;
    return ext->Execute(cmd, param1, param2, host, res);
}

bool TQvExtentions::LoadFrom(const qv::RowSource &rows, QString &error)
{
    qv::RowColumns c;
    // The names resolve to indexes once, in this order, which LoadFromDataSet reads by position.
    if (!c.resolve(rows,
                   {"qvExt_id", "img_code", "entity_code", "qvExtName", "qvExtDll", "qvExtGUID", "qvExtHint",
                    "qvExtParam1", "qvExtParam2", "addSpliter"},
                   error))
        return false;
    for (int r = 0; r < rows.rowCount(); ++r)
        Add()->LoadFromDataSet(rows, r, c.indexes());
    return true;
}

int32_t TQvExtentions::Click(int i, TQvExtLibrarysManager &libraries, IQvUnknown *host, QString *error)
{
    TQvExtention *e = Items(i);
    // The byte arrays outlive the call, so the parameter pointers passed as integers stay valid
    // while Execute runs.
    const QByteArray p1 = e->qvExtParam1.toUtf8();
    const QByteArray p2 = e->qvExtParam2.toUtf8();
    const char *res = nullptr;
    return e->Execute(libraries, 0, reinterpret_cast<intptr_t>(p1.constData()),
                      reinterpret_cast<intptr_t>(p2.constData()), host, res, error);
}

TQvExtention *TQvReports::Add()
{
    m_items.push_back(std::make_unique<TQvReport>());
    return m_items.back().get();
}

TQvExtention *TQvSrvCmds::Add()
{
    m_items.push_back(std::make_unique<TQvSrvCmd>());
    return m_items.back().get();
}
