-- GU-12 applications in the demo metadata: their list (edited by qv_railapps)
-- in a folder under each top folder.

insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values
    ('frwd', 'dbo', 'VIEW', 'vrwGU12doc', 'Заявки ГУ-12', 'qv_railapps.so', '{470DA206-884A-4B43-ADAD-C86D3685D852}', 'Заявки на перевозку грузов (ГУ-12)', 0, 'Заявки ГУ-12');

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'gu12doc_id', 'Код заявки', 'int', 10, 0, 1, 8, 1, 'Код заявки' from qvEntities where entGUID = '{470DA206-884A-4B43-ADAD-C86D3685D852}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'gu12doc_number', 'ГУ-12 №', 'string', 40, 0, 4, 20, 2, 'ГУ-12 №' from qvEntities where entGUID = '{470DA206-884A-4B43-ADAD-C86D3685D852}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'gu12doc_regDate', 'Дата', 'datetime', 0, 0, 4, 10, 3, 'Дата' from qvEntities where entGUID = '{470DA206-884A-4B43-ADAD-C86D3685D852}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'gu12_rwCarCount', 'Вагонов', 'int', 10, 0, 4, 8, 4, 'Вагонов' from qvEntities where entGUID = '{470DA206-884A-4B43-ADAD-C86D3685D852}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'gu12_crgWghtNt', 'Вес', 'decimal', 12, 3, 4, 12, 5, 'Вес' from qvEntities where entGUID = '{470DA206-884A-4B43-ADAD-C86D3685D852}';

insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Заявки ГУ-12', 'Заявки ГУ-12', 'Заявки на перевозку грузов (ГУ-12)', 0
from qvFolders f, qvEntities e
where f.folder_pid is null and e.entGUID = '{470DA206-884A-4B43-ADAD-C86D3685D852}'
order by f.folder_id;

insert into qvFolderColumns (folder_code, parm_code, colWidth, specialSign, colWrder, titleText)
select f.folder_id, p.parm_id, p.colWidth, p.specialSign, p.colOrder, p.titleText
from qvFolders f
join qvEntityParms p on p.entity_code = f.entity_code and (p.specialSign & 4) <> 0
where f.folderText = 'Заявки ГУ-12';
