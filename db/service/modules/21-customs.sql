-- Customs declarations in the demo metadata: the declaration register (edited
-- by qv_customs) and the list of customs document types (a picker list with
-- no editor of its own), both in a folder "Таможня" under each top folder.

insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values
    ('frwd', 'dbo', 'VIEW', 'vcstmDeclDoc', 'Таможенные декларации', 'qv_customs.so', '{D3511002-B46F-46D5-A3B9-6D1F3504B616}', 'Реестр таможенных деклараций', 0, 'Реестр таможенных деклараций'),
    ('frwd', 'dbo', 'VIEW', 'vcstmDocType', 'Типы таможенных документов', null, '{09B89A6D-8B78-4F74-AACF-82BB7E65029E}', 'Справочник типов таможенных документов', 0, 'Справочник типов таможенных документов');

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmDeclDoc_id', 'Код декларации', 'int', 10, 0, 1, 8, 1, 'Код декларации' from qvEntities where entGUID = '{D3511002-B46F-46D5-A3B9-6D1F3504B616}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmDocType_code', 'Тип', 'string', 3, 0, 4, 5, 2, 'Тип' from qvEntities where entGUID = '{D3511002-B46F-46D5-A3B9-6D1F3504B616}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmDocNumber', 'Номер декларации', 'string', 23, 0, 4, 25, 3, 'Номер декларации' from qvEntities where entGUID = '{D3511002-B46F-46D5-A3B9-6D1F3504B616}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'dateBegin', 'Дата', 'datetime', 0, 0, 4, 10, 4, 'Дата' from qvEntities where entGUID = '{D3511002-B46F-46D5-A3B9-6D1F3504B616}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'dateReturn', 'Дата закрытия', 'datetime', 0, 0, 4, 10, 5, 'Дата закрытия' from qvEntities where entGUID = '{D3511002-B46F-46D5-A3B9-6D1F3504B616}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'totalWeightGross', 'Брутто', 'decimal', 12, 3, 4, 12, 6, 'Брутто' from qvEntities where entGUID = '{D3511002-B46F-46D5-A3B9-6D1F3504B616}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'totalWeightNett', 'Нетто', 'decimal', 12, 3, 4, 12, 7, 'Нетто' from qvEntities where entGUID = '{D3511002-B46F-46D5-A3B9-6D1F3504B616}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'totalPlaceCount', 'Кол-во мест', 'int', 10, 0, 4, 8, 8, 'Кол-во мест' from qvEntities where entGUID = '{D3511002-B46F-46D5-A3B9-6D1F3504B616}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'totalCargoAmount', 'Кол-во товара', 'decimal', 12, 3, 4, 10, 9, 'Кол-во товара' from qvEntities where entGUID = '{D3511002-B46F-46D5-A3B9-6D1F3504B616}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmDocStatus', 'Архив', 'int', 10, 0, 4, 5, 10, 'Архив' from qvEntities where entGUID = '{D3511002-B46F-46D5-A3B9-6D1F3504B616}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmDocType_descr', 'Тип декларации', 'string', 80, 0, 0, 20, 11, 'Тип декларации' from qvEntities where entGUID = '{D3511002-B46F-46D5-A3B9-6D1F3504B616}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmDocType_id', 'Код', 'string', 3, 0, 5, 5, 1, 'Код' from qvEntities where entGUID = '{09B89A6D-8B78-4F74-AACF-82BB7E65029E}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmDocType_descr', 'Наименование', 'string', 80, 0, 4, 30, 2, 'Наименование' from qvEntities where entGUID = '{09B89A6D-8B78-4F74-AACF-82BB7E65029E}';

insert into qvFolders (folder_pid, uid, gid, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, 'Таможня', 'Таможня', 'Таможенные декларации и типы таможенных документов', 0
from qvFolders f
where f.folder_pid is null;

insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Таможенные декларации', 'Таможенные декларации', 'Реестр таможенных деклараций', 0
from qvFolders f, qvEntities e
where f.folderText = 'Таможня' and f.entity_code is null and e.entGUID = '{D3511002-B46F-46D5-A3B9-6D1F3504B616}'
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Типы таможенных документов', 'Типы таможенных документов', 'Справочник типов таможенных документов', 0
from qvFolders f, qvEntities e
where f.folderText = 'Таможня' and f.entity_code is null and e.entGUID = '{09B89A6D-8B78-4F74-AACF-82BB7E65029E}'
order by f.folder_id;

-- The columns of both folders: the entity's shown parameters, in order.
insert into qvFolderColumns (folder_code, parm_code, colWidth, specialSign, colWrder, titleText)
select f.folder_id, p.parm_id, p.colWidth, p.specialSign, p.colOrder, p.titleText
from qvFolders f
join qvEntityParms p on p.entity_code = f.entity_code and (p.specialSign & 4) <> 0
where f.folderText = 'Таможенные декларации';
insert into qvFolderColumns (folder_code, parm_code, colWidth, specialSign, colWrder, titleText)
select f.folder_id, p.parm_id, p.colWidth, p.specialSign, p.colOrder, p.titleText
from qvFolders f
join qvEntityParms p on p.entity_code = f.entity_code and (p.specialSign & 4) <> 0
where f.folderText = 'Типы таможенных документов';
