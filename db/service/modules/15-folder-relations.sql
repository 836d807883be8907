-- Folders that follow their parent: under "Районы", the warehouses of the
-- selected district; under "Склады", the storage areas of the selected
-- warehouse. Each child's condition is ":[LIKE RELATION]", which the relation
-- between the two entities turns into "region_code=:[parent.items.region_id]",
-- and its heading names the parent's selected row.

-- District -> its warehouses.
insert into qvRelations (masterEntity_code, detailEntity_code, relationType)
select m.entity_id, d.entity_id, 'LIKE'
from qvEntities m, qvEntities d
where m.entGUID = '{2527F929-695E-4457-A2AD-BF06923E40CC}' and d.entGUID = '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}';
insert into qvRelationParms (relation_code, masterParm_code, detailParm_code)
select r.relation_id, mp.parm_id, dp.parm_id
from qvRelations r
join qvEntities m on m.entity_id = r.masterEntity_code and m.entGUID = '{2527F929-695E-4457-A2AD-BF06923E40CC}'
join qvEntities d on d.entity_id = r.detailEntity_code and d.entGUID = '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}'
join qvEntityParms mp on mp.entity_code = m.entity_id and mp.parmName = 'region_id'
join qvEntityParms dp on dp.entity_code = d.entity_id and dp.parmName = 'region_code';

-- Warehouse -> its storage areas.
insert into qvRelations (masterEntity_code, detailEntity_code, relationType)
select m.entity_id, d.entity_id, 'LIKE'
from qvEntities m, qvEntities d
where m.entGUID = '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}' and d.entGUID = '{22450818-1B48-424F-9236-0E5C94D06C85}';
insert into qvRelationParms (relation_code, masterParm_code, detailParm_code)
select r.relation_id, mp.parm_id, dp.parm_id
from qvRelations r
join qvEntities m on m.entity_id = r.masterEntity_code and m.entGUID = '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}'
join qvEntities d on d.entity_id = r.detailEntity_code and d.entGUID = '{22450818-1B48-424F-9236-0E5C94D06C85}'
join qvEntityParms mp on mp.entity_code = m.entity_id and mp.parmName = 'storage_id'
join qvEntityParms dp on dp.entity_code = d.entity_id and dp.parmName = 'storage_code';

insert into qvFolders (folder_pid, uid, gid, entity_code, folderFilter, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, ':[LIKE RELATION]', 'Склады района',
       'Склады района <b>:[PARENT.ITEMS.region_name]</b>', 'Склады выбранного района', 0
from qvFolders f, qvEntities e
where f.folderText = 'Районы' and e.entGUID = '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}'
order by f.folder_id;

insert into qvFolders (folder_pid, uid, gid, entity_code, folderFilter, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, ':[LIKE RELATION]', 'Площадки склада',
       'Площадки склада <b>:[PARENT.ITEMS.storage_name]</b>', 'Складские площадки выбранного склада', 0
from qvFolders f, qvEntities e
where f.folderText = 'Склады' and f.folder_pid in (select folder_id from qvFolders where folderText = 'Справочники')
  and e.entGUID = '{22450818-1B48-424F-9236-0E5C94D06C85}'
order by f.folder_id;

insert into qvFolderColumns (folder_code, parm_code, colWidth, specialSign, colWrder, titleText)
select f.folder_id, p.parm_id, p.colWidth, p.specialSign, p.colOrder, p.titleText
from qvFolders f
join qvEntityParms p on p.entity_code = f.entity_code and (p.specialSign & 4) <> 0
where f.folderText in ('Склады района', 'Площадки склада');
