-- Vessel loading documents in the demo metadata: the four document types of
-- qv_shipping with their folders, and the lists of earlier texts their pickers
-- open. Loaded after 23-dispatch.sql.

insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'PROC', 'expLoadInstructions_list', 'Инструкции', 'qv_shipping.so', '{6E7C9CA2-2A53-4156-B8DC-46A0D161B4CC}', 'Инструкции', 0, 'Инструкции');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'loadInst_id', 'Код инструкции', 'int', 10, 0, 1, 10, 1, 'Код инструкции' from qvEntities where entGUID = '{6E7C9CA2-2A53-4156-B8DC-46A0D161B4CC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'loadInst_number', 'Номер', 'string', 10, 0, 4, 10, 2, 'Номер' from qvEntities where entGUID = '{6E7C9CA2-2A53-4156-B8DC-46A0D161B4CC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'loadInst_date', 'Дата', 'datetime', 10, 0, 4, 10, 3, 'Дата' from qvEntities where entGUID = '{6E7C9CA2-2A53-4156-B8DC-46A0D161B4CC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'vehicle_ename', 'Судно', 'string', 30, 0, 4, 30, 4, 'Судно' from qvEntities where entGUID = '{6E7C9CA2-2A53-4156-B8DC-46A0D161B4CC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'arive_date', 'Рейс', 'datetime', 16, 0, 4, 16, 5, 'Рейс' from qvEntities where entGUID = '{6E7C9CA2-2A53-4156-B8DC-46A0D161B4CC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'shipper_rname', 'Отправитель', 'string', 100, 0, 4, 30, 6, 'Отправитель' from qvEntities where entGUID = '{6E7C9CA2-2A53-4156-B8DC-46A0D161B4CC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'arrival_code', 'Код судозахода', 'int', 10, 0, 0, 10, 7, 'Код судозахода' from qvEntities where entGUID = '{6E7C9CA2-2A53-4156-B8DC-46A0D161B4CC}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'VIEW', 'vexpLoadOrder', 'Погрузпоручения', 'qv_shipping.so', '{5D81BC02-542D-4936-8187-B4E485B9A0E4}', 'Погрузпоручения', 0, 'Погрузпоручения');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'loadOrder_id', 'Код поручения', 'int', 10, 0, 1, 10, 1, 'Код поручения' from qvEntities where entGUID = '{5D81BC02-542D-4936-8187-B4E485B9A0E4}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'loadOrder_number', 'Номер', 'string', 10, 0, 4, 10, 2, 'Номер' from qvEntities where entGUID = '{5D81BC02-542D-4936-8187-B4E485B9A0E4}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'loadOrder_date', 'Дата', 'datetime', 10, 0, 4, 10, 3, 'Дата' from qvEntities where entGUID = '{5D81BC02-542D-4936-8187-B4E485B9A0E4}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'loadOrder_statusName', 'Статус', 'string', 20, 0, 4, 20, 4, 'Статус' from qvEntities where entGUID = '{5D81BC02-542D-4936-8187-B4E485B9A0E4}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'vehicle_ename', 'Судно', 'string', 30, 0, 4, 30, 5, 'Судно' from qvEntities where entGUID = '{5D81BC02-542D-4936-8187-B4E485B9A0E4}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'arive_date', 'Рейс', 'datetime', 16, 0, 4, 16, 6, 'Рейс' from qvEntities where entGUID = '{5D81BC02-542D-4936-8187-B4E485B9A0E4}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'shipper_rname', 'Отправитель', 'string', 100, 0, 4, 30, 7, 'Отправитель' from qvEntities where entGUID = '{5D81BC02-542D-4936-8187-B4E485B9A0E4}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'inCstmNumber', 'Рег. номер в таможне', 'string', 30, 0, 4, 30, 8, 'Рег. номер в таможне' from qvEntities where entGUID = '{5D81BC02-542D-4936-8187-B4E485B9A0E4}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'arrival_code', 'Код судозахода', 'int', 10, 0, 0, 10, 9, 'Код судозахода' from qvEntities where entGUID = '{5D81BC02-542D-4936-8187-B4E485B9A0E4}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'loadOrder_status', 'Код статуса', 'int', 10, 0, 0, 10, 10, 'Код статуса' from qvEntities where entGUID = '{5D81BC02-542D-4936-8187-B4E485B9A0E4}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'VIEW', 'vexpBillOfLading', 'Коносамент', 'qv_shipping.so', '{1C7CFB20-A827-4BDD-91E3-25F84BA9C18C}', 'Коносамент', 0, 'Коносамент');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'bll_id', 'Код коносамента', 'int', 10, 0, 1, 10, 1, 'Код коносамента' from qvEntities where entGUID = '{1C7CFB20-A827-4BDD-91E3-25F84BA9C18C}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'bllNumber', 'Номер', 'string', 30, 0, 4, 30, 2, 'Номер' from qvEntities where entGUID = '{1C7CFB20-A827-4BDD-91E3-25F84BA9C18C}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'bll_typeName', 'Вид', 'string', 20, 0, 4, 20, 3, 'Вид' from qvEntities where entGUID = '{1C7CFB20-A827-4BDD-91E3-25F84BA9C18C}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'bllRefNo', 'Ref. No', 'string', 20, 0, 4, 20, 4, 'Ref. No' from qvEntities where entGUID = '{1C7CFB20-A827-4BDD-91E3-25F84BA9C18C}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'bllDateOfIssue', 'Дата выдачи', 'datetime', 10, 0, 4, 10, 5, 'Дата выдачи' from qvEntities where entGUID = '{1C7CFB20-A827-4BDD-91E3-25F84BA9C18C}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'vehicle_ename', 'Судно', 'string', 30, 0, 4, 30, 6, 'Судно' from qvEntities where entGUID = '{1C7CFB20-A827-4BDD-91E3-25F84BA9C18C}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'arrival_code', 'Код судозахода', 'int', 10, 0, 0, 10, 7, 'Код судозахода' from qvEntities where entGUID = '{1C7CFB20-A827-4BDD-91E3-25F84BA9C18C}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'VIEW', 'vexpUnderloadList', 'Справка о непогруженных грузах', 'qv_shipping.so', '{49088994-C22C-4C6B-BACC-5E0E5E6031F3}', 'Справка о непогруженных грузах', 0, 'Справка о непогруженных грузах');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'underloadList_id', 'Код справки', 'int', 10, 0, 1, 10, 1, 'Код справки' from qvEntities where entGUID = '{49088994-C22C-4C6B-BACC-5E0E5E6031F3}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'underloadList_number', 'Номер', 'string', 30, 0, 4, 30, 2, 'Номер' from qvEntities where entGUID = '{49088994-C22C-4C6B-BACC-5E0E5E6031F3}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'underloadList_date', 'Дата', 'datetime', 10, 0, 4, 10, 3, 'Дата' from qvEntities where entGUID = '{49088994-C22C-4C6B-BACC-5E0E5E6031F3}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'vehicle_rname', 'Судно', 'string', 30, 0, 4, 30, 4, 'Судно' from qvEntities where entGUID = '{49088994-C22C-4C6B-BACC-5E0E5E6031F3}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'arive_date', 'Рейс', 'datetime', 16, 0, 4, 16, 5, 'Рейс' from qvEntities where entGUID = '{49088994-C22C-4C6B-BACC-5E0E5E6031F3}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'arrival_code', 'Код судозахода', 'int', 10, 0, 0, 10, 6, 'Код судозахода' from qvEntities where entGUID = '{49088994-C22C-4C6B-BACC-5E0E5E6031F3}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'PROC', 'expCustomsShippers_list', 'Отправители по ДТ', null, '{B8FC206F-4F63-435A-BDC0-2C370BD1ADA2}', 'Отправители по ДТ', 0, 'Отправители по ДТ');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmShipper', 'Отправитель по ДТ', 'memo', 255, 0, 5, 30, 1, 'Отправитель по ДТ' from qvEntities where entGUID = '{B8FC206F-4F63-435A-BDC0-2C370BD1ADA2}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'PROC', 'expCustomsConsignees_list', 'Получатели по ДТ', null, '{4996AFE7-B1B8-4736-B8A5-8A3D88BE8F0F}', 'Получатели по ДТ', 0, 'Получатели по ДТ');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmConsignee', 'Получатель по ДТ', 'memo', 255, 0, 5, 30, 1, 'Получатель по ДТ' from qvEntities where entGUID = '{4996AFE7-B1B8-4736-B8A5-8A3D88BE8F0F}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'PROC', 'expCustomsCargoDescriptions_list', 'Грузы по ДТ', null, '{0F2F956C-997D-49B5-B3DF-3A01F007B5C9}', 'Грузы по ДТ', 0, 'Грузы по ДТ');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmCargoDescr', 'Груз по ДТ', 'memo', 255, 0, 5, 30, 1, 'Груз по ДТ' from qvEntities where entGUID = '{0F2F956C-997D-49B5-B3DF-3A01F007B5C9}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'VIEW', 'vexp_LoadPortDescriptions', 'Порты погрузки', null, '{BACE465C-F479-4894-83D1-23A13A21142A}', 'Порты погрузки', 0, 'Порты погрузки');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'loadPort_descr', 'Порт погрузки', 'string', 255, 0, 5, 30, 1, 'Порт погрузки' from qvEntities where entGUID = '{BACE465C-F479-4894-83D1-23A13A21142A}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'VIEW', 'vexp_DischargePortDescriptions', 'Порты выгрузки', null, '{0FD95230-8438-4C65-9BDF-4C6F1C5A9729}', 'Порты выгрузки', 0, 'Порты выгрузки');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'dischargePort_descr', 'Порт выгрузки', 'string', 255, 0, 5, 30, 1, 'Порт выгрузки' from qvEntities where entGUID = '{0FD95230-8438-4C65-9BDF-4C6F1C5A9729}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'PROC', 'expDeliveryPlaces_list', 'Места поставки', null, '{EA1DFA95-9117-4E6A-BCF4-C8870B591225}', 'Места поставки', 0, 'Места поставки');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'deliveryPlace', 'Место поставки', 'string', 100, 0, 5, 30, 1, 'Место поставки' from qvEntities where entGUID = '{EA1DFA95-9117-4E6A-BCF4-C8870B591225}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'PROC', 'expCustomsDepartments_list', 'Таможни оформления', null, '{135F04FB-C2B0-4E83-B6F4-7C5FD3355620}', 'Таможни оформления', 0, 'Таможни оформления');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmDepatment', 'Таможня оформления', 'string', 255, 0, 5, 30, 1, 'Таможня оформления' from qvEntities where entGUID = '{135F04FB-C2B0-4E83-B6F4-7C5FD3355620}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'VIEW', 'vexp_LoadOrderSubmitters', 'Экспедиторы', null, '{B823ADD3-CFA0-4A62-A743-2C13CC1A4841}', 'Экспедиторы', 0, 'Экспедиторы');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'loSubmitter', 'Экспедитор, телефон', 'memo', 255, 0, 5, 30, 1, 'Экспедитор, телефон' from qvEntities where entGUID = '{B823ADD3-CFA0-4A62-A743-2C13CC1A4841}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'PROC', 'expBllShippers_list', 'Отправители по коносаменту', null, '{431D454F-950F-4E1A-92D2-835BE7DB8E86}', 'Отправители по коносаменту', 0, 'Отправители по коносаменту');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'bllShipper', 'Отправитель по коносаменту', 'memo', 255, 0, 5, 30, 1, 'Отправитель по коносаменту' from qvEntities where entGUID = '{431D454F-950F-4E1A-92D2-835BE7DB8E86}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'PROC', 'expBllConsignees_list', 'Получатели по коносаменту', null, '{8D395A86-2162-4296-BE36-E8FB86E43350}', 'Получатели по коносаменту', 0, 'Получатели по коносаменту');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'bllConsignee', 'Получатель по коносаменту', 'memo', 255, 0, 5, 30, 1, 'Получатель по коносаменту' from qvEntities where entGUID = '{8D395A86-2162-4296-BE36-E8FB86E43350}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'PROC', 'expBllGoodsDescriptions_list', 'Грузы по коносаменту', null, '{1BCDFFDF-1163-487D-B049-CE70CF993952}', 'Грузы по коносаменту', 0, 'Грузы по коносаменту');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'bllGoodsDescr', 'Груз по коносаменту', 'memo', 255, 0, 5, 30, 1, 'Груз по коносаменту' from qvEntities where entGUID = '{1BCDFFDF-1163-487D-B049-CE70CF993952}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'VIEW', 'vexp_BllPlacesOfIssue', 'Места выдачи коносаментов', null, '{72FF637B-B9B9-4205-9826-0E9378F0B14B}', 'Места выдачи коносаментов', 0, 'Места выдачи коносаментов');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'bllPlaceOfIssue', 'Место выдачи', 'string', 255, 0, 5, 30, 1, 'Место выдачи' from qvEntities where entGUID = '{72FF637B-B9B9-4205-9826-0E9378F0B14B}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'PROC', 'exp_vrefLoQuadSet', 'Данные отправителя для поручений', null, '{BE794B83-FCEE-4D7E-A442-0C8F4E1AEDF5}', 'Данные отправителя для поручений', 0, 'Данные отправителя для поручений');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmShipper', 'Отправитель по ДТ', 'memo', 255, 0, 5, 30, 1, 'Отправитель по ДТ' from qvEntities where entGUID = '{BE794B83-FCEE-4D7E-A442-0C8F4E1AEDF5}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'deliveryTerm_code', 'Условия поставки', 'string', 3, 0, 4, 3, 2, 'Условия поставки' from qvEntities where entGUID = '{BE794B83-FCEE-4D7E-A442-0C8F4E1AEDF5}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'deliveryPlace', 'Место поставки', 'string', 100, 0, 4, 30, 3, 'Место поставки' from qvEntities where entGUID = '{BE794B83-FCEE-4D7E-A442-0C8F4E1AEDF5}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmDepatment', 'Таможня оформления', 'string', 255, 0, 4, 30, 4, 'Таможня оформления' from qvEntities where entGUID = '{BE794B83-FCEE-4D7E-A442-0C8F4E1AEDF5}';
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'PROC', 'exp_vrefBllDoubleSet', 'Данные договора для коносаментов', null, '{95EB262C-1953-4B2A-8F25-0E43A14888AC}', 'Данные договора для коносаментов', 0, 'Данные договора для коносаментов');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cstmConsignee', 'Получатель по ДТ', 'memo', 255, 0, 5, 30, 1, 'Получатель по ДТ' from qvEntities where entGUID = '{95EB262C-1953-4B2A-8F25-0E43A14888AC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'bllShipper', 'Отправитель по коносаменту', 'memo', 255, 0, 4, 30, 2, 'Отправитель по коносаменту' from qvEntities where entGUID = '{95EB262C-1953-4B2A-8F25-0E43A14888AC}';

-- The freight payment types the instruction and the bill pick from.
insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values ('frwd', 'dbo', 'VIEW', 'vrefFreightPay', 'Оплата фрахта', null, '{9478B83B-868E-4CAE-B1F3-324E0ED8DEFA}', 'Виды оплаты фрахта', 0, 'Оплата фрахта');
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'freightPay_id', 'Код', 'int', 10, 0, 1, 8, 1, 'Код' from qvEntities where entGUID = '{9478B83B-868E-4CAE-B1F3-324E0ED8DEFA}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'freightPay_type', 'Оплата фрахта', 'string', 255, 0, 4, 40, 2, 'Оплата фрахта' from qvEntities where entGUID = '{9478B83B-868E-4CAE-B1F3-324E0ED8DEFA}';

-- A folder of each document type under each top folder.
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Инструкции', 'Инструкции', 'Инструкции', 0
from qvFolders f, qvEntities e
where f.folder_pid is null and e.entGUID = '{6E7C9CA2-2A53-4156-B8DC-46A0D161B4CC}'
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Погрузпоручения', 'Погрузпоручения', 'Погрузпоручения', 0
from qvFolders f, qvEntities e
where f.folder_pid is null and e.entGUID = '{5D81BC02-542D-4936-8187-B4E485B9A0E4}'
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Коносамент', 'Коносамент', 'Коносамент', 0
from qvFolders f, qvEntities e
where f.folder_pid is null and e.entGUID = '{1C7CFB20-A827-4BDD-91E3-25F84BA9C18C}'
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Справка о непогруженных грузах', 'Справка о непогруженных грузах', 'Справка о непогруженных грузах', 0
from qvFolders f, qvEntities e
where f.folder_pid is null and e.entGUID = '{49088994-C22C-4C6B-BACC-5E0E5E6031F3}'
order by f.folder_id;
insert into qvFolderColumns (folder_code, parm_code, colWidth, specialSign, colWrder, titleText)
select f.folder_id, p.parm_id, p.colWidth, p.specialSign, p.colOrder, p.titleText
from qvFolders f
join qvEntities e on e.entity_id = f.entity_code and e.entGUID in ('{6E7C9CA2-2A53-4156-B8DC-46A0D161B4CC}', '{5D81BC02-542D-4936-8187-B4E485B9A0E4}', '{1C7CFB20-A827-4BDD-91E3-25F84BA9C18C}', '{49088994-C22C-4C6B-BACC-5E0E5E6031F3}')
join qvEntityParms p on p.entity_code = f.entity_code and (p.specialSign & 4) <> 0;
