-- The reference books in the demo metadata: their entities (the lists of the
-- domain catalog, edited by qv_refbooks), the columns of those lists, and a
-- folder "Справочники" with one folder per book under each top folder.
-- The countries and the business partners are listed for the pickers; their
-- editors come with other libraries. Loaded after demo.sql.

insert into qvEntities (ecName, owner, entType, entName, entDescr, entDLL, entGUID, dataDescr, defaultFilter, entTitle)
values
    ('frwd', 'dbo', 'VIEW', 'vrefCargoGroupp', 'Группы грузов', 'qv_refbooks.so', '{6B77879A-9048-4BB2-8AFF-5F72AACA3D5F}', 'Справочник групп грузов', 0, 'Справочник групп грузов'),
    ('frwd', 'dbo', 'VIEW', 'vrefCargo', 'Грузы', 'qv_refbooks.so', '{4642D83E-EF06-4B99-9B96-E881C5CD6471}', 'Справочник грузов', 0, 'Справочник грузов'),
    ('frwd', 'dbo', 'VIEW', 'vrefPacket', 'Упаковки', 'qv_refbooks.so', '{B49D0A6F-EDF0-4DF1-82FD-3232209467E2}', 'Справочник упаковок', 0, 'Справочник упаковок'),
    ('frwd', 'dbo', 'VIEW', 'vrefRegion', 'Районы', 'qv_refbooks.so', '{2527F929-695E-4457-A2AD-BF06923E40CC}', 'Справочник районов', 0, 'Справочник районов'),
    ('frwd', 'dbo', 'VIEW', 'vrefStorage', 'Склады', 'qv_refbooks.so', '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}', 'Справочник складов', 0, 'Справочник складов'),
    ('frwd', 'dbo', 'VIEW', 'vrefStoragePlace', 'Складские площадки', 'qv_refbooks.so', '{22450818-1B48-424F-9236-0E5C94D06C85}', 'Справочник складскх площадок', 0, 'Справочник складскх площадок'),
    ('frwd', 'dbo', 'VIEW', 'vrefDockPlace', 'Места погрузки/выгрузки', 'qv_refbooks.so', '{3ED45257-C1EA-493E-A788-7B65B4162A50}', 'Справочник мест погрузки/выгрузки', 0, 'Справочник мест погрузки/выгрузки'),
    ('frwd', 'dbo', 'VIEW', 'vrefCountry', 'Страны', null, '{F948E657-EAE8-4FB0-AE92-8A30F7343E24}', 'Справочник стран', 0, 'Справочник стран'),
    ('frwd', 'dbo', 'VIEW', 'vrefPartner', 'Бизнес-партнеры', null, '{FEE5F202-6BCF-4599-91F7-6D7571A18975}', 'Справочник бизнес-партнеров', 0, 'Справочник бизнес-партнеров');

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cargoGroupp_id', 'Код группы', 'int', 10, 0, 1, 64, 1, 'Код группы' from qvEntities where entGUID = '{6B77879A-9048-4BB2-8AFF-5F72AACA3D5F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cargoGroupp_rshort', 'Краткое', 'string', 32, 0, 4, 96, 2, 'Краткое' from qvEntities where entGUID = '{6B77879A-9048-4BB2-8AFF-5F72AACA3D5F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cargoGroupp_rname', 'Наименование', 'string', 255, 0, 4, 240, 3, 'Наименование' from qvEntities where entGUID = '{6B77879A-9048-4BB2-8AFF-5F72AACA3D5F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cargoGroupp_eshort', 'Краткое англ.', 'string', 32, 0, 4, 96, 4, 'Краткое англ.' from qvEntities where entGUID = '{6B77879A-9048-4BB2-8AFF-5F72AACA3D5F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cargoGroupp_ename', 'Наименование англ.', 'string', 255, 0, 4, 240, 5, 'Наименование англ.' from qvEntities where entGUID = '{6B77879A-9048-4BB2-8AFF-5F72AACA3D5F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cargoGroupp_nativeCode', 'Код', 'string', 20, 0, 4, 64, 6, 'Код' from qvEntities where entGUID = '{6B77879A-9048-4BB2-8AFF-5F72AACA3D5F}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'archive_sign', 'Архив', 'string', 1, 0, 4, 40, 7, 'Архив' from qvEntities where entGUID = '{6B77879A-9048-4BB2-8AFF-5F72AACA3D5F}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cargo_id', 'Код груза', 'int', 10, 0, 1, 64, 1, 'Код груза' from qvEntities where entGUID = '{4642D83E-EF06-4B99-9B96-E881C5CD6471}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cargo_rshort', 'Краткое', 'string', 32, 0, 4, 96, 2, 'Краткое' from qvEntities where entGUID = '{4642D83E-EF06-4B99-9B96-E881C5CD6471}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cargo_rname', 'Наименование', 'string', 255, 0, 4, 240, 3, 'Наименование' from qvEntities where entGUID = '{4642D83E-EF06-4B99-9B96-E881C5CD6471}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cargo_eshort', 'Краткое англ.', 'string', 32, 0, 4, 96, 4, 'Краткое англ.' from qvEntities where entGUID = '{4642D83E-EF06-4B99-9B96-E881C5CD6471}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cargo_ename', 'Наименование англ.', 'string', 255, 0, 4, 240, 5, 'Наименование англ.' from qvEntities where entGUID = '{4642D83E-EF06-4B99-9B96-E881C5CD6471}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cargo_nativeCode', 'Код', 'string', 20, 0, 4, 64, 6, 'Код' from qvEntities where entGUID = '{4642D83E-EF06-4B99-9B96-E881C5CD6471}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cargoGroupp_rname', 'Группа грузов', 'string', 255, 0, 4, 160, 7, 'Группа грузов' from qvEntities where entGUID = '{4642D83E-EF06-4B99-9B96-E881C5CD6471}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'archive_sign', 'Архив', 'string', 1, 0, 4, 40, 8, 'Архив' from qvEntities where entGUID = '{4642D83E-EF06-4B99-9B96-E881C5CD6471}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cargoJoin_code', 'Объединение', 'int', 10, 0, 0, 64, 9, 'Объединение' from qvEntities where entGUID = '{4642D83E-EF06-4B99-9B96-E881C5CD6471}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'cargoGroupp_code', 'Код группы', 'int', 10, 0, 0, 64, 10, 'Код группы' from qvEntities where entGUID = '{4642D83E-EF06-4B99-9B96-E881C5CD6471}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'packet_id', 'Код упаковки', 'int', 10, 0, 1, 64, 1, 'Код упаковки' from qvEntities where entGUID = '{B49D0A6F-EDF0-4DF1-82FD-3232209467E2}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'packet_rshort', 'Краткое', 'string', 32, 0, 4, 96, 2, 'Краткое' from qvEntities where entGUID = '{B49D0A6F-EDF0-4DF1-82FD-3232209467E2}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'packet_rname', 'Наименование', 'string', 255, 0, 4, 240, 3, 'Наименование' from qvEntities where entGUID = '{B49D0A6F-EDF0-4DF1-82FD-3232209467E2}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'packet_eshort', 'Краткое англ.', 'string', 32, 0, 4, 96, 4, 'Краткое англ.' from qvEntities where entGUID = '{B49D0A6F-EDF0-4DF1-82FD-3232209467E2}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'packet_ename', 'Наименование англ.', 'string', 255, 0, 4, 240, 5, 'Наименование англ.' from qvEntities where entGUID = '{B49D0A6F-EDF0-4DF1-82FD-3232209467E2}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'packet_nativeCode', 'Код', 'string', 20, 0, 4, 64, 6, 'Код' from qvEntities where entGUID = '{B49D0A6F-EDF0-4DF1-82FD-3232209467E2}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'archive_sign', 'Архив', 'string', 1, 0, 4, 40, 7, 'Архив' from qvEntities where entGUID = '{B49D0A6F-EDF0-4DF1-82FD-3232209467E2}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'region_id', 'Код района', 'int', 10, 0, 1, 64, 1, 'Код района' from qvEntities where entGUID = '{2527F929-695E-4457-A2AD-BF06923E40CC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'region_sname', 'Краткое', 'string', 7, 0, 4, 64, 2, 'Краткое' from qvEntities where entGUID = '{2527F929-695E-4457-A2AD-BF06923E40CC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'region_name', 'Наименование', 'string', 30, 0, 4, 200, 3, 'Наименование' from qvEntities where entGUID = '{2527F929-695E-4457-A2AD-BF06923E40CC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'partner_rname', 'Стивидор', 'string', 100, 0, 4, 240, 4, 'Стивидор' from qvEntities where entGUID = '{2527F929-695E-4457-A2AD-BF06923E40CC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'regionOwner_code', 'Код стивидора', 'int', 10, 0, 0, 64, 5, 'Код стивидора' from qvEntities where entGUID = '{2527F929-695E-4457-A2AD-BF06923E40CC}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'partner_rsname', 'Стивидор кратко', 'string', 25, 0, 0, 120, 6, 'Стивидор кратко' from qvEntities where entGUID = '{2527F929-695E-4457-A2AD-BF06923E40CC}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'storage_id', 'Код склада', 'int', 10, 0, 1, 64, 1, 'Код склада' from qvEntities where entGUID = '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'storage_sname', 'Краткое', 'string', 7, 0, 4, 64, 2, 'Краткое' from qvEntities where entGUID = '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'storage_name', 'Наименование', 'string', 30, 0, 4, 200, 3, 'Наименование' from qvEntities where entGUID = '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'region_name', 'Район', 'string', 30, 0, 4, 200, 4, 'Район' from qvEntities where entGUID = '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'partner_rname', 'Стивидор', 'string', 100, 0, 4, 240, 5, 'Стивидор' from qvEntities where entGUID = '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'region_code', 'Код района', 'int', 10, 0, 0, 64, 6, 'Код района' from qvEntities where entGUID = '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'region_sname', 'Район кратко', 'string', 7, 0, 0, 64, 7, 'Район кратко' from qvEntities where entGUID = '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'regionOwner_code', 'Код стивидора', 'int', 10, 0, 0, 64, 8, 'Код стивидора' from qvEntities where entGUID = '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'partner_rsname', 'Стивидор кратко', 'string', 25, 0, 0, 120, 9, 'Стивидор кратко' from qvEntities where entGUID = '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'splace_id', 'Код площадки', 'int', 10, 0, 1, 64, 1, 'Код площадки' from qvEntities where entGUID = '{22450818-1B48-424F-9236-0E5C94D06C85}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'storage_sname', 'Склад', 'string', 7, 0, 4, 64, 2, 'Склад' from qvEntities where entGUID = '{22450818-1B48-424F-9236-0E5C94D06C85}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'region_sname', 'Район', 'string', 7, 0, 4, 64, 3, 'Район' from qvEntities where entGUID = '{22450818-1B48-424F-9236-0E5C94D06C85}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'splace_name', 'Площадка', 'string', 20, 0, 4, 120, 4, 'Площадка' from qvEntities where entGUID = '{22450818-1B48-424F-9236-0E5C94D06C85}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'covered', 'Тип', 'string', 3, 0, 4, 40, 5, 'Тип' from qvEntities where entGUID = '{22450818-1B48-424F-9236-0E5C94D06C85}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'splace_remark', 'Примечание', 'string', 50, 0, 4, 240, 6, 'Примечание' from qvEntities where entGUID = '{22450818-1B48-424F-9236-0E5C94D06C85}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'archive_sign', 'Архив', 'string', 1, 0, 4, 40, 7, 'Архив' from qvEntities where entGUID = '{22450818-1B48-424F-9236-0E5C94D06C85}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'storage_code', 'Код склада', 'int', 10, 0, 0, 64, 8, 'Код склада' from qvEntities where entGUID = '{22450818-1B48-424F-9236-0E5C94D06C85}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'region_code', 'Код района', 'int', 10, 0, 0, 64, 9, 'Код района' from qvEntities where entGUID = '{22450818-1B48-424F-9236-0E5C94D06C85}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'dockPlace_id', 'Код места', 'int', 10, 0, 1, 64, 1, 'Код места' from qvEntities where entGUID = '{3ED45257-C1EA-493E-A788-7B65B4162A50}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'dockPlace_rname', 'Наименование', 'string', 60, 0, 4, 200, 2, 'Наименование' from qvEntities where entGUID = '{3ED45257-C1EA-493E-A788-7B65B4162A50}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'dockPlace_ename', 'Наименование англ.', 'string', 60, 0, 4, 200, 3, 'Наименование англ.' from qvEntities where entGUID = '{3ED45257-C1EA-493E-A788-7B65B4162A50}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'country_rname', 'Страна', 'string', 100, 0, 4, 160, 4, 'Страна' from qvEntities where entGUID = '{3ED45257-C1EA-493E-A788-7B65B4162A50}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'dockPlace_nativeCode', 'Код по классификатору', 'string', 20, 0, 4, 96, 5, 'Код по классификатору' from qvEntities where entGUID = '{3ED45257-C1EA-493E-A788-7B65B4162A50}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'dockPlace_type', 'Тип', 'string', 10, 0, 4, 48, 6, 'Тип' from qvEntities where entGUID = '{3ED45257-C1EA-493E-A788-7B65B4162A50}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'country_a2code', 'Код страны', 'string', 2, 0, 0, 32, 7, 'Код страны' from qvEntities where entGUID = '{3ED45257-C1EA-493E-A788-7B65B4162A50}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'country_ename', 'Страна англ.', 'string', 100, 0, 0, 160, 8, 'Страна англ.' from qvEntities where entGUID = '{3ED45257-C1EA-493E-A788-7B65B4162A50}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'country_a2id', 'Код', 'string', 2, 0, 5, 32, 1, 'Код' from qvEntities where entGUID = '{F948E657-EAE8-4FB0-AE92-8A30F7343E24}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'country_a3id', 'Код 3', 'string', 3, 0, 4, 40, 2, 'Код 3' from qvEntities where entGUID = '{F948E657-EAE8-4FB0-AE92-8A30F7343E24}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'country_rname', 'Наименование', 'string', 100, 0, 4, 200, 3, 'Наименование' from qvEntities where entGUID = '{F948E657-EAE8-4FB0-AE92-8A30F7343E24}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'country_ename', 'Наименование англ.', 'string', 100, 0, 4, 200, 4, 'Наименование англ.' from qvEntities where entGUID = '{F948E657-EAE8-4FB0-AE92-8A30F7343E24}';

insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'partner_id', 'Код партнера', 'int', 10, 0, 1, 64, 1, 'Код партнера' from qvEntities where entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'partner_rsname', 'Краткое', 'string', 25, 0, 4, 120, 2, 'Краткое' from qvEntities where entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'partner_rname', 'Наименование', 'string', 100, 0, 4, 240, 3, 'Наименование' from qvEntities where entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'partner_esname', 'Краткое англ.', 'string', 25, 0, 4, 120, 4, 'Краткое англ.' from qvEntities where entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'partner_ename', 'Наименование англ.', 'string', 100, 0, 4, 240, 5, 'Наименование англ.' from qvEntities where entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'stevedore_role', 'Стивидор', 'int', 1, 0, 4, 40, 6, 'Стивидор' from qvEntities where entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'shipper_role', 'Отправитель', 'int', 1, 0, 4, 40, 7, 'Отправитель' from qvEntities where entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'consignee_role', 'Получатель', 'int', 1, 0, 4, 40, 8, 'Получатель' from qvEntities where entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'trader_role', 'Трейдер', 'int', 1, 0, 4, 40, 9, 'Трейдер' from qvEntities where entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'forwarder_role', 'Экспедитор', 'int', 1, 0, 4, 40, 10, 'Экспедитор' from qvEntities where entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'agent_role', 'Агент', 'int', 1, 0, 4, 40, 11, 'Агент' from qvEntities where entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'shipOwner_role', 'Судовладелец', 'int', 1, 0, 4, 40, 12, 'Судовладелец' from qvEntities where entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'partner_roles', 'Роли', 'int', 10, 0, 0, 40, 13, 'Роли' from qvEntities where entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}';
insert into qvEntityParms (entity_code, parmName, parmDescr, parmType, dataWidth, dataScale, specialSign, colWidth, colOrder, titleText)
select entity_id, 'partner_archiveSign', 'Архив', 'string', 1, 0, 0, 40, 14, 'Архив' from qvEntities where entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}';

-- A "Справочники" folder under each top folder, then one folder per book.
insert into qvFolders (folder_pid, uid, gid, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, 'Справочники', 'Справочники', 'Справочники грузовых документов', 0
from qvFolders f
where f.folder_pid is null;

insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Группы грузов', 'Группы грузов', 'Справочник групп грузов', 0
from qvFolders f, qvEntities e
where f.folderText = 'Справочники' and f.entity_code is null and e.entGUID = '{6B77879A-9048-4BB2-8AFF-5F72AACA3D5F}'
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Грузы', 'Грузы', 'Справочник грузов', 0
from qvFolders f, qvEntities e
where f.folderText = 'Справочники' and f.entity_code is null and e.entGUID = '{4642D83E-EF06-4B99-9B96-E881C5CD6471}'
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Упаковки', 'Упаковки', 'Справочник упаковок', 0
from qvFolders f, qvEntities e
where f.folderText = 'Справочники' and f.entity_code is null and e.entGUID = '{B49D0A6F-EDF0-4DF1-82FD-3232209467E2}'
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Районы', 'Районы', 'Справочник районов', 0
from qvFolders f, qvEntities e
where f.folderText = 'Справочники' and f.entity_code is null and e.entGUID = '{2527F929-695E-4457-A2AD-BF06923E40CC}'
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Склады', 'Склады', 'Справочник складов', 0
from qvFolders f, qvEntities e
where f.folderText = 'Справочники' and f.entity_code is null and e.entGUID = '{0AEB35FF-6C31-46FB-A99E-7019FEE315F6}'
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Складские площадки', 'Складские площадки', 'Справочник складскх площадок', 0
from qvFolders f, qvEntities e
where f.folderText = 'Справочники' and f.entity_code is null and e.entGUID = '{22450818-1B48-424F-9236-0E5C94D06C85}'
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Места погрузки/выгрузки', 'Места погрузки/выгрузки', 'Справочник мест погрузки/выгрузки', 0
from qvFolders f, qvEntities e
where f.folderText = 'Справочники' and f.entity_code is null and e.entGUID = '{3ED45257-C1EA-493E-A788-7B65B4162A50}'
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Страны', 'Страны', 'Справочник стран', 0
from qvFolders f, qvEntities e
where f.folderText = 'Справочники' and f.entity_code is null and e.entGUID = '{F948E657-EAE8-4FB0-AE92-8A30F7343E24}'
order by f.folder_id;
insert into qvFolders (folder_pid, uid, gid, entity_code, folderText, folderTitle, folderDescr, specialSign)
select f.folder_id, f.uid, f.gid, e.entity_id, 'Бизнес-партнеры', 'Бизнес-партнеры', 'Справочник бизнес-партнеров', 0
from qvFolders f, qvEntities e
where f.folderText = 'Справочники' and f.entity_code is null and e.entGUID = '{FEE5F202-6BCF-4599-91F7-6D7571A18975}'
order by f.folder_id;

-- The columns of the book folders: the entity's shown parameters, in order
-- (widths in pixels, as the grid takes them).
insert into qvFolderColumns (folder_code, parm_code, colWidth, specialSign, colWrder, titleText)
select f.folder_id, p.parm_id, p.colWidth, p.specialSign, p.colOrder, p.titleText
from qvFolders f
join qvFolders parent on parent.folder_id = f.folder_pid and parent.folderText = 'Справочники'
join qvEntityParms p on p.entity_code = f.entity_code and (p.specialSign & 4) <> 0;
