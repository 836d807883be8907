-- Demo content: two groups, an administrator and an operator, and a top
-- folder for each group, so that every member of a group, the users an
-- administrator adds later included, works in the group's tree. Logins and
-- their password hashes are added by the demo set-up.

insert into qvGroups (gid, engDescr, rusDescr, prnLabel)
values (1, 'Administrators', 'Администраторы', 'Администратор'),
       (2, 'Operators', 'Операторы', 'Оператор');

insert into qvUsers (uid, gid, srvName, engDescr, rusDescr, prnLabel)
values (1, 1, 'admin', 'Administrator', 'Администратор', 'Администратор системы'),
       (2, 2, 'operator', 'Operator', 'Оператор', 'Оператор');

insert into qvVarTypes (varType_id, varType_name, varOrigin_type, varType_descr, varType_rem, varPrecision, varScale)
values (1, 'string', 1, 'Строка', '', 255, 0),
       (2, 'integer', 2, 'Целое число', '', 10, 0),
       (3, 'date', 3, 'Дата', '', 0, 0);

insert into qvUVariables (variable_id, ucode, varGUID, varName, varDescr, varType_code, varValue, uVarPerm)
values (1, 1, '{6B1D0E52-3C0B-4E55-9D0B-2F5B7A3A1C01}', 'PORT_NAME', 'Название порта', 1, 'Порт', 1),
       (2, 2, '{6B1D0E52-3C0B-4E55-9D0B-2F5B7A3A1C02}', 'PORT_NAME', 'Название порта', 1, 'Порт', 1);

insert into qvFolders (folder_id, folder_pid, gid, folderText, folderTitle, folderDescr, specialSign)
values (1, null, 1, 'Администрирование', 'Администрирование', 'Папка администратора', 0),
       (2, null, 2, 'Документы', 'Документы', 'Папка оператора', 0);
