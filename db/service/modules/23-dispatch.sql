-- Vessel calls in the demo metadata: the entity edited by qv_dispatch, its
-- columns, and a folder "Судозаходы" under each top folder; the list
-- of vessels (no library edits it) beside it for the vessel picker. Loaded after 10-refbooks.sql.

insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values
    ('frwd', 'dbo', 'VIEW', 'vdspVesselArrival', 'Судозаходы', 'qv_dispatch.so', '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}', 'Судозаходы', 0, 'Судозаходы'),
    ('frwd', 'dbo', 'VIEW', 'vdspVehicle', 'Суда', null, '{69E2755D-E697-4A90-9C4D-24416DF5D463}', 'Справочник судов', 0, 'Справочник судов');

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'arrival_id', 'Код судозахода', 'int', 10, 0, 1, 8, 1, 'Код судозахода' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'vehicle_rname', 'Судно', 'string', 30, 0, 4, 20, 2, 'Судно' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'vehicle_ename', 'Судно англ.', 'string', 30, 0, 4, 20, 3, 'Судно англ.' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'flag_ename', 'Флаг', 'string', 100, 0, 4, 12, 4, 'Флаг' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'arive_date', 'Дата прихода', 'datetime', 16, 0, 4, 14, 5, 'Дата прихода' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'sailing_date', 'Дата отхода', 'datetime', 16, 0, 4, 14, 6, 'Дата отхода' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'manifest_date', 'Дата манифеста', 'datetime', 10, 0, 4, 11, 7, 'Дата манифеста' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'genAct_date', 'Дата ген. акта', 'datetime', 10, 0, 4, 11, 8, 'Дата ген. акта' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'arrivalStatus_name', 'Статус', 'string', 30, 0, 4, 16, 9, 'Статус' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'driverName', 'Капитан', 'string', 100, 0, 4, 20, 10, 'Капитан' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'vehicleOwner_ename', 'Судовладелец', 'string', 100, 0, 4, 20, 11, 'Судовладелец' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'impAgent_ename', 'Агент на приходе', 'string', 100, 0, 4, 20, 12, 'Агент на приходе' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'expAgent_ename', 'Агент на отходе', 'string', 100, 0, 4, 20, 13, 'Агент на отходе' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'impFolderNumber', 'Имп. парох. дело', 'string', 15, 0, 4, 10, 14, 'Имп. парох. дело' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'expFolderNumber', 'Эксп. парох. дело', 'string', 15, 0, 4, 10, 15, 'Эксп. парох. дело' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'arrivalStatus', 'Код статуса', 'int', 10, 0, 0, 6, 16, 'Код статуса' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'flag_a2code', 'Код флага', 'string', 2, 0, 0, 4, 17, 'Код флага' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'flag_rname', 'Флаг рус.', 'string', 100, 0, 0, 12, 18, 'Флаг рус.' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'vehicleOwner_code', 'Код судовладельца', 'int', 10, 0, 0, 8, 19, 'Код судовладельца' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'vehicleOwner_rname', 'Судовладелец рус.', 'string', 100, 0, 0, 20, 20, 'Судовладелец рус.' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'impAgent_code', 'Код агента на приходе', 'int', 10, 0, 0, 8, 21, 'Код агента на приходе' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'impAgent_rname', 'Агент на приходе рус.', 'string', 100, 0, 0, 20, 22, 'Агент на приходе рус.' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'expAgent_code', 'Код агента на отходе', 'int', 10, 0, 0, 8, 23, 'Код агента на отходе' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'expAgent_rname', 'Агент на отходе рус.', 'string', 100, 0, 0, 20, 24, 'Агент на отходе рус.' from qvEntities where entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'vehicle_ename', 'Судно англ.', 'string', 30, 0, 5, 25, 1, 'Судно англ.' from qvEntities where entGUID = '{69E2755D-E697-4A90-9C4D-24416DF5D463}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'vehicle_rname', 'Судно', 'string', 30, 0, 4, 25, 2, 'Судно' from qvEntities where entGUID = '{69E2755D-E697-4A90-9C4D-24416DF5D463}';

-- A "Судозаходы" folder under each top folder.
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Судозаходы', 'Судозаходы', 'Судозаходы', 0
from qvFolders f, qvEntities e
where f.folder_pid is null and e.entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}'
order by f.folder_id;

-- Under it, the calls of each status.
insert into qvFolders (folder_pid, uid, gid, entity_code, folderFilter, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, f.entity_code, 'arrivalStatus = 1', 'НОМИНИРОВАННЫЕ', 'НОМИНИРОВАННЫЕ', 'Судозаходы: номинированные', 0
from qvFolders f
join qvEntities e on e.entity_id = f.entity_code and e.entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}'
where f.folder_pid in (select folder_id from qvFolders where folder_pid is null)
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderFilter, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, f.entity_code, 'arrivalStatus = 4', 'НА ПОДХОДЕ', 'НА ПОДХОДЕ', 'Судозаходы: на подходе', 0
from qvFolders f
join qvEntities e on e.entity_id = f.entity_code and e.entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}'
where f.folder_pid in (select folder_id from qvFolders where folder_pid is null)
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderFilter, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, f.entity_code, 'arrivalStatus = 8', 'НА РЕЙДЕ', 'НА РЕЙДЕ', 'Судозаходы: на рейде', 0
from qvFolders f
join qvEntities e on e.entity_id = f.entity_code and e.entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}'
where f.folder_pid in (select folder_id from qvFolders where folder_pid is null)
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderFilter, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, f.entity_code, 'arrivalStatus = 256', 'ПОД ОБРАБОТКОЙ', 'ПОД ОБРАБОТКОЙ', 'Судозаходы: под обработкой', 0
from qvFolders f
join qvEntities e on e.entity_id = f.entity_code and e.entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}'
where f.folder_pid in (select folder_id from qvFolders where folder_pid is null)
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderFilter, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, f.entity_code, 'arrivalStatus = 512', 'УШЕДШИЕ ИЗ ПОРТА', 'УШЕДШИЕ ИЗ ПОРТА', 'Судозаходы: ушедшие из порта', 0
from qvFolders f
join qvEntities e on e.entity_id = f.entity_code and e.entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}'
where f.folder_pid in (select folder_id from qvFolders where folder_pid is null)
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderFilter, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, f.entity_code, 'arrivalStatus = 1024', 'АРХИВ', 'АРХИВ', 'Судозаходы: архив', 0
from qvFolders f
join qvEntities e on e.entity_id = f.entity_code and e.entGUID = '{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}'
where f.folder_pid in (select folder_id from qvFolders where folder_pid is null)
order by f.folder_id;

-- The vessels beside it (the book folder holds the books with editors).
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Суда', 'Суда', 'Справочник судов', 0
from qvFolders f, qvEntities e
where f.folder_pid is null and e.entGUID = '{69E2755D-E697-4A90-9C4D-24416DF5D463}'
order by f.folder_id;

-- The columns of both: the entity's shown parameters, in order.
insert into qvFolderColumns (folder_code, parm_code, colWidth, specialSign, colWrder, titleText)
select f.folder_id, p.parm_id, p.colWidth, p.specialSign, p.colOrder, p.titleText
from qvFolders f
join qvEntities e on e.entity_id = f.entity_code and e.entGUID in ('{1BA35E4A-96B6-4EF1-AB1F-DF2AFF10A7BC}', '{69E2755D-E697-4A90-9C4D-24416DF5D463}')
join qvEntityParms p on p.entity_code = f.entity_code and (p.specialSign & 4) <> 0;
