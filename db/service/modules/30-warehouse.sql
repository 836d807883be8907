-- Receiving acts in the demo metadata: their list (edited by qv_warehouse) in a
-- folder under each top folder, and the lists behind the act's pickers
-- (consignees, a shipper's contracts, the commodity codes of the declarations,
-- the delivery terms).

insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values
    ('frwd', 'dbo', 'VIEW', 'vexpRecAct', 'Приемные акты', 'qv_warehouse.so', '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}', 'Приемные акты склада', 0, 'Приемные акты'),
    ('frwd', 'dbo', 'VIEW', 'vexpConsignee', 'Получатели', null, '{AEEDD7FB-3DD2-447C-9F30-FFB8B49A1444}', 'Получатели груза', 0, 'Получатели'),
    ('frwd', 'dbo', 'PROC', 'expShipperContracts_list', 'Контракты отправителя', null, '{94D63ED9-7D2A-47FA-B239-D96A8AC380B6}', 'Контракты отправителя', 0, 'Контракты отправителя'),
    ('frwd', 'dbo', 'VIEW', 'vexpCstmCargoCode', 'Коды товаров по ДТ', null, '{B8AE33EB-3689-4FE6-9908-1E6D8DC09776}', 'Коды товаров таможенных деклараций', 0, 'Коды товаров по ДТ'),
    ('frwd', 'dbo', 'VIEW', 'vrefDeliveryTerm', 'Условия поставки', null, '{9E3C1660-68B9-49B6-80ED-2AE8DA745F47}', 'Справочник условий поставки', 0, 'Условия поставки');

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'recAct_id', 'Код акта', 'int', 10, 0, 1, 8, 1, 'Код акта' from qvEntities where entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'recAct_number', 'ПА №', 'string', 15, 0, 4, 12, 2, 'ПА №' from qvEntities where entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'recAct_date', 'Дата', 'datetime', 0, 0, 4, 10, 3, 'Дата' from qvEntities where entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'storage_name', 'Склад', 'string', 30, 0, 4, 16, 4, 'Склад' from qvEntities where entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'agrNumber', 'Договор', 'string', 20, 0, 4, 12, 5, 'Договор' from qvEntities where entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'shipper_rname', 'Отправитель', 'string', 100, 0, 4, 24, 6, 'Отправитель' from qvEntities where entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'trader_rname', 'Трейдер', 'string', 100, 0, 4, 20, 7, 'Трейдер' from qvEntities where entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'consignee_rname', 'Получатель', 'string', 255, 0, 4, 24, 8, 'Получатель' from qvEntities where entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'waybillNumber', 'Накладная', 'string', 30, 0, 4, 14, 9, 'Накладная' from qvEntities where entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'waybillDate', 'Дата накладной', 'datetime', 0, 0, 4, 10, 10, 'Дата накладной' from qvEntities where entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'carrierNumber', 'Транспорт', 'string', 30, 0, 4, 12, 11, 'Транспорт' from qvEntities where entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'itemCount', 'Позиций', 'int', 10, 0, 4, 8, 12, 'Позиций' from qvEntities where entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'WghtGr', 'Брутто', 'decimal', 12, 3, 132, 12, 13, 'Брутто' from qvEntities where entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'WghtNt', 'Нетто', 'decimal', 12, 3, 132, 12, 14, 'Нетто' from qvEntities where entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'remark', 'Примечание', 'string', 255, 0, 4, 24, 15, 'Примечание' from qvEntities where entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'consignee_rname', 'Получатель', 'string', 255, 0, 5, 40, 1, 'Получатель' from qvEntities where entGUID = '{AEEDD7FB-3DD2-447C-9F30-FFB8B49A1444}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'consignee_ename', 'Получатель (англ.)', 'string', 255, 0, 4, 40, 2, 'Получатель (англ.)' from qvEntities where entGUID = '{AEEDD7FB-3DD2-447C-9F30-FFB8B49A1444}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'contractNo', 'Контракт', 'string', 60, 0, 5, 20, 1, 'Контракт' from qvEntities where entGUID = '{94D63ED9-7D2A-47FA-B239-D96A8AC380B6}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'contractAppendix', 'Дополнение', 'string', 60, 0, 4, 16, 2, 'Дополнение' from qvEntities where entGUID = '{94D63ED9-7D2A-47FA-B239-D96A8AC380B6}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'specificationNo', 'Спецификация', 'string', 60, 0, 4, 16, 3, 'Спецификация' from qvEntities where entGUID = '{94D63ED9-7D2A-47FA-B239-D96A8AC380B6}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'shipper_code', 'Отправитель', 'int', 10, 0, 0, 8, 4, 'Отправитель' from qvEntities where entGUID = '{94D63ED9-7D2A-47FA-B239-D96A8AC380B6}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmCargo_code', 'Код товара', 'string', 12, 0, 5, 14, 1, 'Код товара' from qvEntities where entGUID = '{B8AE33EB-3689-4FE6-9908-1E6D8DC09776}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmDocNumber', 'Декларация', 'string', 23, 0, 4, 24, 2, 'Декларация' from qvEntities where entGUID = '{B8AE33EB-3689-4FE6-9908-1E6D8DC09776}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmDocType_code', 'Тип', 'string', 3, 0, 4, 6, 3, 'Тип' from qvEntities where entGUID = '{B8AE33EB-3689-4FE6-9908-1E6D8DC09776}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmDeclCargo_SN', 'Поз.', 'int', 10, 0, 4, 6, 4, 'Поз.' from qvEntities where entGUID = '{B8AE33EB-3689-4FE6-9908-1E6D8DC09776}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmDeclCargo_descr', 'Описание товара', 'string', 255, 0, 4, 40, 5, 'Описание товара' from qvEntities where entGUID = '{B8AE33EB-3689-4FE6-9908-1E6D8DC09776}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmDeclDoc_code', 'Код декларации', 'int', 10, 0, 0, 8, 6, 'Код декларации' from qvEntities where entGUID = '{B8AE33EB-3689-4FE6-9908-1E6D8DC09776}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'deliveryTerm_id', 'Код', 'string', 3, 0, 5, 8, 1, 'Код' from qvEntities where entGUID = '{9E3C1660-68B9-49B6-80ED-2AE8DA745F47}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'deliveryTerm_rname', 'Наименование', 'string', 100, 0, 4, 30, 2, 'Наименование' from qvEntities where entGUID = '{9E3C1660-68B9-49B6-80ED-2AE8DA745F47}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'deliveryTerm_ename', 'Наименование (англ.)', 'string', 100, 0, 4, 30, 3, 'Наименование (англ.)' from qvEntities where entGUID = '{9E3C1660-68B9-49B6-80ED-2AE8DA745F47}';

insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Приемные акты', 'Приемные акты', 'Приемные акты склада', 0
from qvFolders f, qvEntities e
where f.folder_pid is null and e.entGUID = '{F22A6AEC-062A-491A-AEA7-F7CE4A99CC4F}'
order by f.folder_id;


insert into qvFolderColumns (folder_code, parm_code, colWidth, specialSign, colWrder, titleText)
select f.folder_id, p.parm_id, p.colWidth, p.specialSign, p.colOrder, p.titleText
from qvFolders f
join qvEntityParms p on p.entity_code = f.entity_code and (p.specialSign & 4) <> 0
where f.folderText = 'Приемные акты';

