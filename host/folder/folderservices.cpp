/*
 * Serves two navigator requests for an entity named by GUID: a picker in which the user chooses
 * rows, and a document command run on a folder. SelectFromFolder keeps one folder per GUID in
 * m_pickers, made on first use, so the loaded rows and the user's picker state carry over to later
 * calls. ExecFolderCommand makes a new folder on every call. Both hand back the selection packet
 * through data, which points into the shared m_result, so the next call of either may clear or
 * overwrite it.
 */
#include "folderservices.h"

#include "folderstatements.h"

#include <QString>

namespace qv {

namespace {

// Reads a fixed char field of the parameter block as UTF-8.
QString text(const char *field)
{
    return QString::fromUtf8(field);
}

// A single key value becomes a one-element list, so locate always gets a list: 5 gives [5], and
// [1, "a"] stays as it is.
QVariantList valuesOf(const QVariant &keyValue)
{
    return isValueArray(keyValue) ? keyValue.toList() : QVariantList{keyValue};
}

} // namespace

// Releases the picker folders last-made first, the reverse of their creation order.
FolderServices::~FolderServices()
{
    while (!m_pickers.isEmpty())
        m_pickers.removeLast();
}

// A linear, case-insensitive search, so the GUID text in upper or lower case finds the same
// folder; the pointer stays owned by m_pickers.
TFolder *FolderServices::PickerFolder(const QString &guidText) const
{
    for (const auto &entry : m_pickers)
        if (entry.first.compare(guidText, Qt::CaseInsensitive) == 0)
            return entry.second.get();
    return nullptr;
}

int32_t FolderServices::SelectFromFolder(const TGUID &entityGuid, const TRefExecuteParam *param, int32_t commands,
                                         IQvExtention *caller, const char *&data)
{
    // Set first so that every early return leaves data null.
    data = nullptr;
    const QString guidText = QString::fromStdString(qvGuidToText(entityGuid));
    TFolder *folder = PickerFolder(guidText);
    if (!folder) {
        // Without an entity list, every GUID is unknown.
        const TEntity *entity = m_env.entities ? m_env.entities->FindByGUID(guidText) : nullptr;
        if (!entity)
            return resUnknownEntity;
        // A folder is kept only once its entity is found, so an unknown GUID leaves m_pickers
        // unchanged.
        FolderRef made = TFolder::Create(m_env, nullptr, nullptr, entity->entity_id);
        folder = made.get();
        m_pickers.append({guidText, std::move(made)});
    }
    // The previous selection packet is dropped at the start of each call.
    m_result.clear();

    // An empty or absent filter resets both the filter and its caption, so a filter from an
    // earlier call does not stay on the kept folder.
    if (param && param->Filter[0]) {
        folder->SetFilter(text(param->Filter));
        folder->SetFilterCaption(text(param->FilterCaption));
    } else {
        folder->SetFilter(QString());
        folder->SetFilterCaption(QString());
    }
    // The condition and its description are set or reset together, in the same way as the filter.
    if (param && param->Condition[0]) {
        folder->SetCondition(text(param->Condition));
        folder->SetDescription(text(param->Description));
    } else {
        folder->SetCondition(QString());
        folder->SetDescription(QString());
    }

    QByteArray unused;
    // The load result is ignored; success is judged by HasData.
    folder->Execute(cmdFolderLoad, QString(), QVariant(), m_env.navigator, unused);
    if (!folder->HasData())
        return resNoData;

    // With a key value, the row that matches it becomes the selection, so the picker opens on that
    // row. The names come from the parameters, or else from the entity's key fields. If the packet
    // fails to load or no row matches, the selection stays as it was.
    if (param && param->KeyValue.isValid()) {
        const QString names = param->KeyFields[0] ? text(param->KeyFields) : folder->KeyFieldsText();
        ClientDataSet rows;
        if (rows.loadPacket(folder->Data().Text())
            && rows.locate(names, valuesOf(param->KeyValue), LocatePartialKey))
            folder->Selected().SetText(rows.recordPacket());
    }

    // The folder is already loaded and kept when no runner is set.
    if (!m_picker)
        return resUnsupported;
    const QvHandle callerHandle = caller ? caller->GetHandle() : 0;
    PickerRunner::Result picked = m_picker->run(*folder, commands, callerHandle);
    // A null current means the picker kept the folder it was given.
    TFolder *current = picked.current ? picked.current.get() : folder;
    // The user's state in the picker is kept for the next call.
    if (current != folder)
        folder->Assign(*current);
    // A cancelled picker has still copied its state into the kept folder.
    if (!picked.accepted)
        return resCancelled;
    m_result = current->Selected().Text();
    data = m_result.constData();
    return resOk;
}

int32_t FolderServices::ExecFolderCommand(const TGUID &entityGuid, int32_t cmd, const TRefExecuteParam *param,
                                          int32_t commands, IQvUnknown *caller, const char *&data)
{
    data = nullptr;
    const QString guidText = QString::fromStdString(qvGuidToText(entityGuid));
    const TEntity *entity = m_env.entities ? m_env.entities->FindByGUID(guidText) : nullptr;
    if (!entity)
        return resUnknownEntity;
    // A new folder is made on every call and is not kept.
    FolderRef folder = TFolder::Create(m_env, nullptr, nullptr, entity->entity_id);

    // Edit, the reserved command and copy first fetch the record by key, and that one record
    // becomes both the list and the selection.
    if (cmd == cmdDocEdit || cmd == cmdDocReserved || cmd == cmdDocCopy) {
        // Without names the record is keyed by the entity's own key fields.
        const QString names = param && param->KeyFields[0] ? text(param->KeyFields) : folder->KeyFieldsText();
        QByteArray packet;
        // Only a fetch that answers 1 fills the data and the selection; any other answer leaves
        // both unset.
        if (folder->Execute(cmdFolderFetch, names, param ? param->KeyValue : QVariant(), m_env.navigator, packet)
            == 1) {
            folder->Data().SetText(packet);
            folder->Selected().SetText(packet);
        }
    } else {
        // Every other command starts with an empty list and an empty selection.
        folder->Data().SetText(nullptr);
        folder->Selected().SetText(nullptr);
    }

    QByteArray unused;
    const int32_t result = folder->Execute(cmd, QString(), QVariant(), caller, unused);
    // Only resChanged hands back the selection; any other result leaves data null and m_result as
    // it was.
    if (result == resChanged) {
        m_result = folder->Selected().Text();
        data = m_result.constData();
    }
    return result;
}

} // namespace qv
