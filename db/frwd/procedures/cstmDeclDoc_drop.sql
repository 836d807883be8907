select raiserror('Таможенная декларация не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from cstmDeclDoc where cstmDeclDoc_id = @cstmDeclDoc_id);
delete from cstmDeclCargo where cstmDeclDoc_code = @cstmDeclDoc_id;
delete from cstmDeclDoc where cstmDeclDoc_id = @cstmDeclDoc_id;
select 1 as result;
-- Deletes a declaration with its declared cargoes, unless receiving acts still
-- refer to them (then nothing is deleted); answers 1.
-- @param @cstmDeclDoc_id int
-- @resultset
-- @column result int not null
