-- Business partners, contract cargo, commercial services and contracts in the
-- demo metadata: the partners' entity (listed with the reference books) is
-- edited by qv_roadfreight; the three lists of this library with their
-- parameters and folders. Loaded after 10-refbooks.sql.

update qvEntities set entDLL = 'qv_roadfreight.so'
where entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}';

insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values
    ('frwd', 'dbo', 'VIEW', 'vcmrCargo', 'СП комерческих грузов', 'qv_roadfreight.so', '{EF05B547-25AA-4FE9-8ADA-4DA549A89CA8}', 'Справочник комерческих грузов', 0, 'Справочник комерческих грузов'),
    ('frwd', 'dbo', 'VIEW', 'vcmrService', 'СП комерческих услуг', 'qv_roadfreight.so', '{07A65D61-8942-452C-934B-49D0A9D3A415}', 'Справочник комерческих услуг', 0, 'Справочник комерческих услуг'),
    ('frwd', 'dbo', 'VIEW', 'vcmrAgreement', 'Договора', 'qv_roadfreight.so', '{E75E0800-0499-433B-BE97-91857F572D83}', 'Реестр договоров', 0, 'Реестр договоров');


insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'comerCargo_id', 'Код груза', 'int', 10, 0, 1, 8, 1, 'Код груза' from qvEntities where entGUID = '{EF05B547-25AA-4FE9-8ADA-4DA549A89CA8}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'comerCargo_rshort', 'Краткое', 'string', 32, 0, 4, 12, 2, 'Краткое' from qvEntities where entGUID = '{EF05B547-25AA-4FE9-8ADA-4DA549A89CA8}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'comerCargo_rname', 'Наименование', 'string', 255, 0, 4, 30, 3, 'Наименование' from qvEntities where entGUID = '{EF05B547-25AA-4FE9-8ADA-4DA549A89CA8}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'comerCargo_nativeCode', 'Код', 'string', 20, 0, 4, 8, 4, 'Код' from qvEntities where entGUID = '{EF05B547-25AA-4FE9-8ADA-4DA549A89CA8}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'comerCargo_eshort', 'Краткое англ.', 'string', 32, 0, 4, 12, 5, 'Краткое англ.' from qvEntities where entGUID = '{EF05B547-25AA-4FE9-8ADA-4DA549A89CA8}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'comerCargo_ename', 'Наименование англ.', 'string', 255, 0, 4, 30, 6, 'Наименование англ.' from qvEntities where entGUID = '{EF05B547-25AA-4FE9-8ADA-4DA549A89CA8}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'archive_sign', 'Архив', 'string', 1, 0, 4, 5, 7, 'Архив' from qvEntities where entGUID = '{EF05B547-25AA-4FE9-8ADA-4DA549A89CA8}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'service_id', 'Код услуги', 'int', 10, 0, 1, 8, 1, 'Код услуги' from qvEntities where entGUID = '{07A65D61-8942-452C-934B-49D0A9D3A415}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'service_nCode', 'Код', 'string', 20, 0, 4, 8, 2, 'Код' from qvEntities where entGUID = '{07A65D61-8942-452C-934B-49D0A9D3A415}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'service_rshort', 'Краткое', 'string', 32, 0, 4, 12, 3, 'Краткое' from qvEntities where entGUID = '{07A65D61-8942-452C-934B-49D0A9D3A415}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'service_rname', 'Наименование', 'string', 255, 0, 4, 30, 4, 'Наименование' from qvEntities where entGUID = '{07A65D61-8942-452C-934B-49D0A9D3A415}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'service_eshort', 'Краткое англ.', 'string', 32, 0, 4, 12, 5, 'Краткое англ.' from qvEntities where entGUID = '{07A65D61-8942-452C-934B-49D0A9D3A415}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'service_ename', 'Наименование англ.', 'string', 255, 0, 4, 30, 6, 'Наименование англ.' from qvEntities where entGUID = '{07A65D61-8942-452C-934B-49D0A9D3A415}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'service_topId', 'Вышестоящая', 'int', 10, 0, 0, 8, 7, 'Вышестоящая' from qvEntities where entGUID = '{07A65D61-8942-452C-934B-49D0A9D3A415}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'service_srtInd', 'Порядок', 'int', 10, 0, 0, 6, 8, 'Порядок' from qvEntities where entGUID = '{07A65D61-8942-452C-934B-49D0A9D3A415}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'agreement_id', 'Код договора', 'int', 10, 0, 1, 8, 1, 'Код договора' from qvEntities where entGUID = '{E75E0800-0499-433B-BE97-91857F572D83}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'agrNumber', 'Номер', 'string', 20, 0, 4, 12, 2, 'Номер' from qvEntities where entGUID = '{E75E0800-0499-433B-BE97-91857F572D83}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'agrStartDate', 'Дата', 'datetime', 0, 0, 4, 10, 3, 'Дата' from qvEntities where entGUID = '{E75E0800-0499-433B-BE97-91857F572D83}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'agrStatusName', 'Статус', 'string', 20, 0, 4, 14, 4, 'Статус' from qvEntities where entGUID = '{E75E0800-0499-433B-BE97-91857F572D83}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'client_rname', 'Клиент', 'string', 100, 0, 4, 30, 5, 'Клиент' from qvEntities where entGUID = '{E75E0800-0499-433B-BE97-91857F572D83}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'executor_rname', 'Контрагент', 'string', 100, 0, 4, 30, 6, 'Контрагент' from qvEntities where entGUID = '{E75E0800-0499-433B-BE97-91857F572D83}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'agrStatus', 'Код статуса', 'int', 10, 0, 0, 6, 7, 'Код статуса' from qvEntities where entGUID = '{E75E0800-0499-433B-BE97-91857F572D83}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'client_code', 'Код клиента', 'int', 10, 0, 0, 8, 8, 'Код клиента' from qvEntities where entGUID = '{E75E0800-0499-433B-BE97-91857F572D83}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'executor_code', 'Код контрагента', 'int', 10, 0, 0, 8, 9, 'Код контрагента' from qvEntities where entGUID = '{E75E0800-0499-433B-BE97-91857F572D83}';

-- A "Договора" folder under each top folder with the contracts and the two books.
insert into qvFolders (folder_pid, uid, gid, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, 'Договора', 'Договора', 'Договора, грузы и услуги по договорам', 0
from qvFolders f
where f.folder_pid is null;

insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Реестр договоров', 'Реестр договоров', 'Реестр договоров', 0
from qvFolders f, qvEntities e
where f.folderText = 'Договора' and f.entity_code is null and e.entGUID = '{E75E0800-0499-433B-BE97-91857F572D83}'
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Договорные грузы', 'Договорные грузы', 'Справочник комерческих грузов', 0
from qvFolders f, qvEntities e
where f.folderText = 'Договора' and f.entity_code is null and e.entGUID = '{EF05B547-25AA-4FE9-8ADA-4DA549A89CA8}'
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Услуги', 'Услуги', 'Справочник комерческих услуг', 0
from qvFolders f, qvEntities e
where f.folderText = 'Договора' and f.entity_code is null and e.entGUID = '{07A65D61-8942-452C-934B-49D0A9D3A415}'
order by f.folder_id;

-- The columns of these folders: the entity's shown parameters, in order.
insert into qvFolderColumns (folder_code, parm_code, colWidth, specialSign, colWrder, titleText)
select f.folder_id, p.parm_id, p.colWidth, p.specialSign, p.colOrder, p.titleText
from qvFolders f
join qvEntities e on e.entity_id = f.entity_code
join qvEntityParms p on p.entity_code = f.entity_code and (p.specialSign & 4) <> 0
where e.entGUID in ('{EF05B547-25AA-4FE9-8ADA-4DA549A89CA8}', '{07A65D61-8942-452C-934B-49D0A9D3A415}',
                    '{E75E0800-0499-433B-BE97-91857F572D83}');
