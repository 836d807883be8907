/*
 * Implements a folder of the navigation tree as a reference-counted object. One TCommandParser per
 * template builds its caption, heading, description, condition and query, resolving macros from
 * its own record, its selected rows, its parent, the user's data and the user variables. It loads,
 * fetches, merges and removes list rows through the navigator's query gate and the entity's
 * extension library. Its three TDataBuffers (the list, the selected rows and its own record)
 * report changes through BufferChanged, which drops the cached texts and lists of children that
 * depend on the parent. A text is reused from its cache while its parser reports it static.
 */
#include "folder.h"

#include "folderstatements.h"
#include "qvGate.h"
#include "qvextension.h"

namespace qv {

FolderRef::FolderRef(TFolder *folder) : m_folder(folder)
{
    if (m_folder)
        m_folder->AddRef();
}

void FolderRef::reset()
{
    // The pointer is cleared before Release, so a second reset does nothing, even when Release
    // frees the folder.
    if (TFolder *f = std::exchange(m_folder, nullptr))
        f->Release();
}

} // namespace qv

namespace {

const QString kNoKeyInfo = QStringLiteral("Сведения о первичном ключе не найдены.\n"
                                          "Сообщите об ошибке разработчикам.\n"
                                          "Эта ошибка связана с настройкой оболочки");
const QString kNoDocList = QStringLiteral("Список документов для обновления не указан.\n"
                                          "Сообщите об ошибке разработчикам.\n"
                                          "Эта ошибка связана с библиотекой документов");
const QString kBadKey = QStringLiteral("Данные по первичному ключю не верны.");

bool blank(const QString &s)
{
    return s.trimmed().isEmpty();
}

// Strips a prefix (any letter case) from name; true when it was there.
bool takePrefix(QString &name, QLatin1String prefix)
{
    // "parent.items.X" with the prefix "PARENT." leaves "items.X".
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    name.remove(0, prefix.size());
    return true;
}

// The fields of TUserInfo that "UDATA." names, in the order of TUserInfo::Text.
const char *const kUserFields[] = {"uid",      "gid",         "srvName",     "engDescr",   "rusDescr",
                                   "prnLabel", "grpEngDescr", "grpRusDescr", "grpPrnLabel"};

} // namespace

// ------------------------------------------------------------------ creation

qv::FolderRef TFolder::Create(const qv::FolderEnvironment &env, TFolder *parent, const TNodePrototype *prototype,
                              qint64 entityId)
{
    // The object frees itself when its last reference goes (Release).
    return qv::FolderRef(new TFolder(env, parent, prototype, entityId));
}

TFolder::TFolder(const qv::FolderEnvironment &env, TFolder *parent, const TNodePrototype *prototype,
                 qint64 entityId)
    : m_env(&env),
      m_parsers{TCommandParser(this), TCommandParser(this), TCommandParser(this), TCommandParser(this),
                TCommandParser(this)},
      m_data(this), m_selected(this), m_fields(this)
{
    // Entity ids are narrowed to int for the lookup; without an entity list nothing is found.
    const auto findEntity = [this](qint64 id) -> const TEntity * {
        return m_env->entities ? m_env->entities->FindById(int(id)) : nullptr;
    };
    m_entityId = entityId;
    m_entity = findEntity(entityId);
    m_parent = parent;
    m_prototype = prototype;

    if (prototype) {
        // A prototype's entity_code replaces the id that was passed in.
        m_entityId = prototype->entity_code;
        m_entity = findEntity(m_entityId);
        for (const auto &c : prototype->Columns)
            m_columns.Add()->Assign(*c);
        // A blank prototype text leaves the template unset, so the caption can still fall back to
        // the entity's description below.
        const auto take = [this](Template t, const QString &text) {
            if (!blank(text))
                m_templates[t] = text;
        };
        take(tHeading, prototype->folderTitle);
        take(tCaption, prototype->folderText);
        take(tDescription, prototype->folderDescr);
        take(tQuery, prototype->folderQuery);

        // The folder filter comes first, then the group and user filters joined by the entity's
        // separator. For a VIEW with "a=1", "b=2", "c=3" this gives "a=1 and b=2 and c=3", and a
        // PROC gives "a=1, b=2, c=3". For other types, or without an entity, only the folder
        // filter is used.
        QString where;
        const QString first = prototype->folderFilter.trimmed();
        if (!first.isEmpty())
            where = first;
        if (m_entity) {
            const QString separator = m_entity->entType == QLatin1String("PROC")   ? QStringLiteral(", ")
                                      : m_entity->entType == QLatin1String("VIEW") ? QStringLiteral(" and ")
                                                                                   : QString();
            if (!separator.isEmpty()) {
                for (const QString &part : {prototype->folderGrouppFilter.trimmed(),
                                            prototype->folderUserFilter.trimmed()}) {
                    if (part.isEmpty())
                        continue;
                    where = where.isEmpty() ? part : where + separator + part;
                }
            }
        }
        if (!where.isEmpty())
            m_templates[tWhere] = where;
    }

    if (m_entity) {
        if (!m_templates[tCaption] && !blank(m_entity->entDescr))
            m_templates[tCaption] = m_entity->entDescr;
        m_guidText = m_entity->entGUID.toUtf8();
        // Without prototype columns, each visible parameter becomes a column; a width of 0 becomes
        // 20, and a blank title falls back to the parameter description.
        if (m_columns.Count() == 0) {
            for (const auto &p : m_entity->Parms) {
                if (!(p->specialSign & specialVisible))
                    continue;
                TFolderColumn *c = m_columns.Add();
                c->specialSign = p->specialSign;
                c->parm_code = p->parm_id;
                c->colWidth = p->colWidth == 0 ? 20 : p->colWidth;
                c->titleText = blank(p->titleText) ? p->parmDescr : p->titleText;
                c->titleAlign = p->titleAlign;
                c->dataAlign = p->dataAlign;
                c->displayFormat = p->displayFormat;
                c->titleOrientation = p->titleOrientation;
            }
            m_columns.Sort(-1);
        }
    }

    const TEntity *parentEntity = m_parent ? m_parent->m_entity : nullptr;
    for (int t = 0; t < TemplateCount; ++t) {
        if (!m_templates[t])
            continue;
        // This is recorded before the expansion below replaces the macro; expand later recomputes
        // it from "PARENT" in the expanded text.
        m_dependsOnParent[t] = m_templates[t]->contains(QLatin1String(":[LIKE RELATION]"), Qt::CaseInsensitive);
        TCommandParser::ExpandLikeRelation(*m_templates[t], parentEntity, m_entity, m_parent != nullptr,
                                           m_env->relations);
    }
}

TFolder::~TFolder()
{
    // The page is told first so that it drops any pointer to this folder.
    if (m_page)
        m_page->FolderDestroyed(this);
    // A child somebody still holds must not reach back into a freed parent.
    for (int i = 0; i < m_children.Count(); ++i)
        m_children.Items(i)->m_parent = nullptr;
}

// ------------------------------------------------------------------ IQvUnknown

int32_t TFolder::QueryInterface(const TGUID &iid, void **obj)
{
    if (!obj)
        return QV_E_NOINTERFACE;
    // Both interface ids hand out the IFolder pointer with a reference added for the caller.
    if (iid == IID_IFolder || iid == IID_IQvUnknown) {
        *obj = static_cast<IFolder *>(this);
        AddRef();
        return QV_S_OK;
    }
    *obj = nullptr;
    return QV_E_NOINTERFACE;
}

int32_t TFolder::AddRef()
{
    return ++m_refs;
}

int32_t TFolder::Release()
{
    // The count is copied to a local first, so nothing is read from the object after it deletes
    // itself.
    const int32_t left = --m_refs;
    if (left == 0)
        delete this; // counted object: the count owns it
    return left;
}

// ------------------------------------------------------------------ texts

std::optional<QString> TFolder::expand(Template t)
{
    TCommandParser &parser = m_parsers[t];
    // An unset template becomes an empty text with a static parser, so it expands to "" once and
    // is then served from the cache.
    if (!m_templates[t]) {
        m_templates[t] = QString();
        parser.SetState(psStatic);
    }
    if (t == tWhere) {
        // The condition's missing-row flag and error are reset on every call, so loadList only
        // sees what the latest expansion reported.
        m_whereMissingRow = false;
        m_whereError.clear();
    }
    // Only a static result is reused; a dynamic one is expanded again at every call.
    if (parser.State() == psStatic && m_caches[t])
        return m_caches[t];
    m_dependsOnParent[t] = m_templates[t]->contains(QLatin1String("PARENT"), Qt::CaseInsensitive);
    TMacroContext context;
    context.sqlValues = t == tWhere || t == tQuery;
    context.htmlValues = t == tHeading || t == tDescription;
    QString result;
    // On failure the old cache is kept and nothing is returned; for the condition the parser's
    // message is kept for loadList to show.
    if (parser.Parse(*m_templates[t], result, context) == psFailed) {
        if (t == tWhere)
            m_whereError = context.error;
        return std::nullopt;
    }
    if (t == tWhere)
        m_whereMissingRow = context.missingRow;
    m_caches[t] = result;
    return result;
}

const char *TFolder::textOut(Template t)
{
    const std::optional<QString> text = expand(t);
    if (!text)
        return nullptr;
    // Each template has its own UTF-8 copy, so the pointer stays valid until the next request for
    // the same template.
    m_textOut[t] = text->toUtf8();
    return m_textOut[t].constData();
}

const char *TFolder::GetCaption()
{
    return textOut(tCaption);
}

const char *TFolder::GetHeading()
{
    return textOut(tHeading);
}

const char *TFolder::GetDescription()
{
    return textOut(tDescription);
}

const char *TFolder::GetEntityGUID()
{
    if (m_guidText.isEmpty() && m_entity)
        m_guidText = m_entity->entGUID.toUtf8();
    return m_guidText.isEmpty() ? nullptr : m_guidText.constData();
}

const char *TFolder::GetCatalogName()
{
    // The returned pointer stays valid until the next call.
    m_catalogName = m_entity ? m_entity->ecName.toUtf8() : QByteArray();
    return m_catalogName.constData();
}

void TFolder::SetDescription(const QString &text)
{
    m_caches[tDescription] = text;
}

void TFolder::SetCondition(const QString &text)
{
    // The given text is used as it stands: the parser is marked static so the template is not
    // expanded over it, and the list is emptied so the next load uses the new condition.
    m_caches[tWhere] = text;
    m_parsers[tWhere].SetState(psStatic);
    m_data.SetText(nullptr);
}

bool TFolder::GiveBackLargeList()
{
    // Only a list of at least kGivenBackListBytes is unloaded; Unload is silent, so the selection
    // and the children keep what they have.
    if (m_data.Size() < kGivenBackListBytes)
        return false;
    m_data.Unload();
    return true;
}

int TFolder::ResolveMacro(const QString &name, QString &value)
{
    // A default context has sqlValues off, so values come back as plain text.
    TMacroContext context;
    TMacroValue typed;
    const int state = ResolveMacro(name, typed, context);
    value = typed.text;
    return state;
}

namespace {

// The field type a value of a user variable is written as.
qv::FieldType typeOfVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return qv::FieldType::Boolean;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::UShort:
        return qv::FieldType::Integer;
    // Unsigned int and the long types are written as LargeInt because their values may not fit
    // Integer; any type not listed, QString included, is written as String.
    case QMetaType::UInt: case QMetaType::Long: case QMetaType::LongLong: case QMetaType::ULong:
    case QMetaType::ULongLong:
        return qv::FieldType::LargeInt;
    case QMetaType::Double: case QMetaType::Float: return qv::FieldType::Float;
    case QMetaType::QDate: return qv::FieldType::Date;
    case QMetaType::QTime: return qv::FieldType::Time;
    case QMetaType::QDateTime: return qv::FieldType::DateTime;
    default: return qv::FieldType::String;
    }
}

} // namespace

int TFolder::ResolveMacro(const QString &macro, TMacroValue &value, TMacroContext &context)
{
    value = TMacroValue();
    // Each call starts from a Null value typed as a string, which is also what a missing field
    // leaves behind.
    value.value = qv::nullVariant();
    QString name = macro;
    // "SELF." is dropped and the rest resolved again. "PARENT." hands the rest to the parent with
    // the same context, so the parent's missing-row flag reaches this template; without a parent
    // it fails.
    if (takePrefix(name, QLatin1String("SELF.")))
        return ResolveMacro(name, value, context);
    if (takePrefix(name, QLatin1String("PARENT.")))
        return m_parent ? m_parent->ResolveMacro(name, value, context) : psFailed;

    TDataBuffer *rows = nullptr;
    if (takePrefix(name, QLatin1String("FIELDS.")))
        rows = &m_fields;
    else if (takePrefix(name, QLatin1String("ITEMS.")))
        rows = &m_selected;
    if (rows) {
        // A count of -1 (no data) or 0 (no rows) marks the row as missing, but the macro still
        // resolves. It is always dynamic, because the rows can change.
        if (rows->Count() <= 0)
            context.missingRow = true;
        // A missing field or row is no value: null in a statement, empty in a caption.
        rows->FieldValue(name, &value.text, &value.value, &value.type);
        return psDynamic;
    }

    if (takePrefix(name, QLatin1String("UDATA."))) {
        if (!m_env->user)
            return psFailed;
        // The index follows kUserFields, so "UDATA.gid" gives i = 1, which is passed to Text and
        // also picks gid as the Integer value.
        for (int i = 0; i < int(std::size(kUserFields)); ++i) {
            if (name.compare(QLatin1String(kUserFields[i]), Qt::CaseInsensitive) != 0)
                continue;
            QString text;
            if (!m_env->user->Text(i, text))
                return psFailed;
            value.setText(text);
            if (i < 2) { // uid and gid are numbers
                value.value = i == 0 ? m_env->user->uid : m_env->user->gid;
                value.type = qv::FieldType::Integer;
            }
            // User data is static, so texts that use it are cached after the first expansion.
            return psStatic;
        }
        return psFailed;
    }
    if (takePrefix(name, QLatin1String("GDATA."))) {
        if (!m_env->navigator)
            return psFailed;
        const QVariant v = m_env->navigator->GetUserVariable(name.toUtf8().constData());
        // An invalid answer means there is no such variable; a valid null becomes Null. The value
        // is dynamic because variables can be set at any time.
        if (!v.isValid())
            return psFailed; // no such variable
        value.text = v.isNull() ? QString() : v.toString();
        value.value = v.isNull() ? qv::nullVariant() : v;
        value.type = typeOfVariant(v);
        return psDynamic;
    }
    return psFailed;
}

// ------------------------------------------------------------------ copy, children, keys

void TFolder::Assign(TFolder &source)
{
    m_entityId = source.m_entityId;
    m_prototype = source.m_prototype;
    m_entity = source.m_entity;
    // The heading is not copied.
    for (Template t : {tCaption, tDescription, tWhere, tQuery}) {
        m_templates[t] = source.m_templates[t];
        m_caches[t] = source.m_caches[t];
        // A new parser with the source's state: it splits the copied template on first use.
        m_parsers[t] = TCommandParser(this);
        m_parsers[t].SetState(source.m_parsers[t].State());
        // A copy has no parent to ask: what names the parent's rows is kept as
        // the source shows it now, so that the copy keeps its caption and
        // reloads with the condition it was opened with.
        if (source.m_parent && source.m_templates[t]
            && source.m_templates[t]->contains(QLatin1String("PARENT"), Qt::CaseInsensitive)) {
            const std::optional<QString> now = source.expand(t);
            if (now) {
                m_caches[t] = now;
                m_parsers[t].SetState(psStatic);
            }
        }
    }
    m_filter = source.m_filter;
    m_filterCaption = source.m_filterCaption;
    m_guidText = source.m_guidText;
    m_catalogName = source.m_catalogName;
    m_data.SetText(source.m_data.Text());
    m_selected.SetText(source.m_selected.Text());
    m_fields.SetText(source.m_fields.Text());
    m_columns = TFolderColumns();
    for (const auto &c : source.m_columns)
        m_columns.Add()->Assign(*c);
}

void TFolder::LoadChildren()
{
    if (!m_prototype)
        return;
    for (const auto &child : m_prototype->Children) {
        // A child with no query becomes one folder. A child with a query becomes one folder per
        // row, each holding that row as its own record. A failed query is skipped silently, while
        // a packet that cannot be read shows its error.
        if (child->folderQuery.isEmpty()) {
            m_children.Add(TFolder::Create(*m_env, this, child.get(), -1).get());
            continue;
        }
        QByteArray packet;
        if (!runQuery(child->folderQuery, packet))
            continue;
        qv::ClientDataSet rows;
        if (!rows.loadPacket(packet)) {
            showError(rows.errorText());
            continue;
        }
        for (rows.first(); !rows.eof(); rows.next()) {
            qv::FolderRef f = TFolder::Create(*m_env, this, child.get(), -1);
            f->m_fields.SetText(rows.recordPacket());
            m_children.Add(f.get());
        }
    }
}

void TFolder::GetChild(int32_t Index, IFolder *&Child)
{
    // Out of range gives nothing: no exception may cross to a plug-in.
    Child = Index >= 0 && Index < m_children.Count() ? m_children.Items(Index) : nullptr;
}

const QStringList &TFolder::KeyFields()
{
    // The list is built once from the parameters marked as keys; with no entity it stays unfilled
    // and is tried again on the next call.
    if (!m_keyFieldsFilled && m_entity) {
        for (const auto &p : m_entity->Parms)
            if (p->specialSign & specialKey)
                m_keyFields << p->parmName;
        m_keyFieldsFilled = true;
    }
    return m_keyFields;
}

QString TFolder::KeyFieldsText()
{
    return KeyFields().join(QLatin1Char(';'));
}

void TFolder::GetExtention(IQvExtention *&Ext)
{
    // The extension is asked for only until one is obtained. A library error is shown, but a
    // library that loaded is still used.
    if (!m_extension && m_entity && !m_entity->entDLL.isEmpty() && m_env->libraries) {
        QString error;
        TQvExtLibrary *lib = m_env->libraries->GetLibrary(m_env->libraries->LibraryPath(m_entity->entDLL), &error);
        if (!error.isEmpty())
            showError(error);
        if (lib && lib->GetState() == TQvExtLibrary::Loaded && lib->GetQvExtention) {
            if (m_guidText.isEmpty())
                m_guidText = m_entity->entGUID.toUtf8();
            lib->GetQvExtention(m_guidText.constData(), &m_extension);
        }
    }
    Ext = m_extension;
}

// ------------------------------------------------------------------ buffers

void TFolder::BufferChanged(TDataBuffer *buffer, TDataBuffer::Kind kind)
{
    const bool before = kind == TDataBuffer::BeforeEmpty || kind == TDataBuffer::BeforeNotEmpty;
    if (buffer == &m_data) {
        // When the list is about to be emptied, the selection is emptied too. After any change,
        // the page shows the folder again if it is the current one.
        if (kind == TDataBuffer::BeforeEmpty)
            m_selected.SetText(nullptr);
        else if (!before && m_page && m_page->IsCurrentFolder(this))
            m_page->ShowFolder(this);
    } else if (buffer == &m_selected) {
        if (before) {
            // Before the selection changes, children whose texts name the parent drop their
            // caches. A child whose condition names the parent also empties its list, which
            // through its own BufferChanged empties its selection and so reaches the
            // grandchildren.
            for (int i = 0; i < m_children.Count(); ++i) {
                TFolder *child = m_children.Items(i);
                for (Template t : {tCaption, tDescription, tQuery})
                    if (child->m_dependsOnParent[t])
                        child->m_caches[t].reset();
                if (child->m_dependsOnParent[tWhere]) {
                    child->m_caches[tWhere].reset();
                    child->m_data.SetText(nullptr);
                }
            }
        } else if (m_page && m_page->IsCurrentFolder(this)) {
            m_page->UpdateDocActions();
        }
    }
}

// ------------------------------------------------------------------ commands

void TFolder::showError(const QString &text) const
{
    if (m_env->showError)
        m_env->showError(text);
}

bool TFolder::runQuery(const QString &sql, QByteArray &packet)
{
    packet.clear();
    if (!m_env->navigator)
        return false;
    const QByteArray text = sql.toUtf8();
    const char *data = nullptr;
    const char *error = nullptr;
    if (!m_env->navigator->OpenQuery(text.constData(), data, error, 1, true, false))
        return false;
    // A large view's packet is taken over from the gate where it lets it go:
    // a copy would cost as much again in time and memory.
    void *taker = nullptr;
    // When the gate can hand the packet over, it is taken without a copy; otherwise it is copied
    // from the returned text.
    if (data && m_env->navigator->QueryInterface(IID_IDbGateData, &taker) == QV_S_OK && taker
        && static_cast<IDbGateData *>(taker)->TakeData(data, packet))
        return true;
    packet = qv::ClientDataSet::packetCopy(data);
    return true;
}

int32_t TFolder::Execute(int32_t cmd, const QString &keyFields, const QVariant &keyValue, IQvUnknown *host,
                         QByteArray &res)
{
    // Held for the call only, as the caller's interface.
    if (host)
        host->AddRef();
    // Hold releases the reference added above on every return path of this call.
    struct Hold {
        IQvUnknown *h;
        ~Hold()
        {
            if (h)
                h->Release();
        }
    } hold{host};

    switch (cmd) {
    case cmdFolderFetch:
        return fetchByKey(keyFields, keyValue, res);
    case cmdFolderLoad:
        return loadList();
    case cmdFolderReload:
        m_data.SetText(nullptr);
        // Reload empties the list and then runs the normal load, with this folder as the host.
        return Execute(cmdFolderLoad, QString(), QVariant(), this, res);
    case cmdDocPrint:
    case cmdDocPreview: {
        IQvExtention *ext = nullptr;
        GetExtention(ext);
        if (ext) {
            const char *answer = nullptr;
            ext->Execute(cmd, PrintParam, 0, static_cast<IFolder *>(this), answer);
        }
        // Printing reports success whether or not an extension was found.
        return resOk;
    }
    default:
        break;
    }

    int32_t result = resUnsupported;
    // Negative commands and the listed document commands go to the extension; any other command is
    // unsupported.
    const bool forwarded = cmd < 0 || cmd == cmdDocNew || cmd == cmdDocEdit || cmd == cmdDocDelete
                           || cmd == cmdDocCopy || cmd == cmdDocSaveToFile || cmd == cmdDocFavorites
                           || cmd == cmdGurPrint || cmd == cmdGurReserved;
    QByteArray answer;
    if (forwarded)
        result = forward(cmd, answer);
    // resFailed (-1) has every bit set: a failure is never taken for saved or deleted rows.
    if (result >= 0) {
        // Changed rows are merged before deleted ones are removed.
        if (result & resChanged)
            mergeChanged(answer);
        if (result & resDeleted)
            removeDeleted(answer);
    }
    return result;
}

int32_t TFolder::forward(int32_t cmd, QByteArray &answer)
{
    IQvExtention *ext = nullptr;
    GetExtention(ext);
    if (!ext)
        return resUnsupported;
    const char *res = nullptr;
    const int32_t result = ext->Execute(cmd, 0, 0, static_cast<IFolder *>(this), res);
    answer = QByteArray(res ? res : "");
    return result;
}

int32_t TFolder::loadList()
{
    // A folder that already has data returns its record count, which is -1 when the text cannot be
    // opened.
    if (m_data.HasData())
        return m_data.Count();
    if (!m_entity)
        return 0;
    // Only views and procedures have a list to load.
    if (m_entity->entType != QLatin1String("VIEW") && m_entity->entType != QLatin1String("PROC"))
        return 0;
    const std::optional<QString> where = WhereText();
    // A condition that could not be made, or that needs a row the parent has
    // not got, selects nothing: sending the statement without it would list
    // the whole view, sending it half-made would fail at every visit.
    if (!where || m_whereMissingRow) {
        if (!where && !m_whereError.isEmpty())
            showError(m_whereError);
        return 0;
    }
    QByteArray packet;
    // A failed query leaves the list empty, so the next call tries again.
    if (runQuery(qv::folderListStatement(*m_entity, *where), packet))
        m_data.SetText(packet);
    return 0;
}

int32_t TFolder::fetchByKey(const QString &keyFields, const QVariant &keyValue, QByteArray &res)
{
    res.clear();
    if (!m_entity)
        return -1;
    QStringList names;
    // "id; code;" gives the names "id" and "code": blanks are trimmed and empty parts skipped.
    for (const QString &n : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << n.trimmed();
    QString sql;
    if (!qv::folderFetchStatement(*m_entity, KeyFields(), names, keyValue, sql)) {
        showError(kBadKey);
        return resFailed;
    }
    if (sql.isEmpty())
        return -1; // neither a view nor a procedure: nothing to ask
    QByteArray packet;
    if (!runQuery(sql, packet))
        return -1;
    qv::ClientDataSet rows;
    if (!rows.loadPacket(packet)) {
        showError(rows.errorText());
        return -1;
    }
    res = packet;
    // The count is the number of rows fetched; mergeChanged accepts only exactly 1.
    return rows.recordCount();
}

// ------------------------------------------------------------------ merge and removal

QStringList TFolder::rowKeyNames()
{
    QStringList names;
    for (const QString &k : KeyFields())
        names << qv::withoutAt(k);
    return names;
}

QVariantList TFolder::keyValuesOf(const qv::ClientDataSet &row)
{
    QVariantList values;
    for (const QString &name : rowKeyNames()) {
        const int f = row.fieldIndex(name);
        // A missing field, or one of unknown, blob or memo type, gives an invalid value, so
        // positions stay in line with the key names.
        if (f < 0) {
            values << QVariant();
            continue;
        }
        const qv::FieldType type = row.field(f).type;
        if (type == qv::FieldType::Unknown || type == qv::FieldType::Blob || type == qv::FieldType::Memo)
            values << QVariant();
        else
            values << row.value(f);
    }
    return values;
}

bool TFolder::canMerge(const QByteArray &res)
{
    if (KeyFields().isEmpty()) {
        showError(kNoKeyInfo);
        return false;
    }
    if (res.isEmpty()) {
        showError(kNoDocList);
        return false;
    }
    return true;
}

void TFolder::afterMerge(const QByteArray &selection)
{
    // The list was edited silently, so the change is announced here; the merged or remaining rows
    // then become the selection.
    BufferChanged(&m_data, TDataBuffer::AfterNotEmpty);
    m_selected.SetText(selection);
    if (m_page && m_page->IsCurrentFolder(this))
        m_page->RestoreSelection();
}

void TFolder::mergeChanged(const QByteArray &res)
{
    if (!canMerge(res))
        return;
    // The dataset is opened from the text before the text is detached, because after DetachText it
    // could no longer be opened.
    m_data.DataSet();
    m_data.DetachText();

    qv::ClientDataSet fetched;
    bool anyFetched = false;
    qv::ClientDataSet changed;
    if (changed.loadPacket(res)) {
        const QString keyText = KeyFieldsText();
        const QString locateNames = rowKeyNames().join(QLatin1Char(';'));
        for (changed.first(); !changed.eof(); changed.next()) {
            QByteArray packet;
            // Each changed row is fetched again by its key, and only an answer of exactly one row
            // is used.
            if (Execute(cmdFolderFetch, keyText, QVariant(keyValuesOf(changed)), this, packet) != 1)
                continue;
            qv::ClientDataSet row;
            if (!row.loadPacket(packet))
                continue;
            row.first();
            // The first fetched packet becomes the base and later rows are appended, so the new
            // selection holds every row that was fetched.
            if (!anyFetched) {
                fetched.loadPacket(packet);
                anyFetched = true;
            } else if (fetched.append()) {
                fetched.copyFieldsFrom(row);
                fetched.post();
            }
            const QVariantList keys = keyValuesOf(row);
            if (TExpandedCDS *list = m_data.DataSet()) {
                // A row already in the list is edited in place, and a new one is appended. With no
                // list at all, the first fetched packet becomes the list.
                if (list->locate(locateNames, keys, 0) ? list->edit() : list->append()) {
                    list->copyFieldsFrom(row);
                    list->post();
                }
            } else {
                m_data.TakePacket(packet);
            }
        }
    } else {
        showError(changed.errorText());
    }
    afterMerge(anyFetched ? fetched.packet() : QByteArray());
}

void TFolder::removeDeleted(const QByteArray &res)
{
    if (!canMerge(res))
        return;
    TExpandedCDS *list = m_data.DataSet();
    m_data.DetachText();

    QByteArray last;
    qv::ClientDataSet deleted;
    if (deleted.loadPacket(res)) {
        const QString locateNames = rowKeyNames().join(QLatin1Char(';'));
        for (deleted.first(); !deleted.eof(); deleted.next()) {
            if (!list)
                continue;
            if (list->locate(locateNames, keyValuesOf(deleted), 0))
                list->remove();
            // After each removal the record the cursor lands on is kept, so the selection becomes
            // the record reached after the last removal.
            last = list->recordPacket();
        }
        if (list)
            list->mergeChangeLog();
    } else {
        showError(deleted.errorText());
    }
    afterMerge(last);
}
