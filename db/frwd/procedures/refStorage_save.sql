select raiserror('Склад не найден: возможно, его удалил другой пользователь.')
where @storage_id is not null and not exists (select 1 from refStorage where storage_id = @storage_id);
select raiserror('Не указано краткое наименование склада.')
where trim(ifnull(@storage_sname, '')) = '';
insert into refStorage (region_code, storage_sname, storage_name)
select @region_code, @storage_sname, @storage_name
where @storage_id is null;
update refStorage set region_code = @region_code, storage_sname = @storage_sname, storage_name = @storage_name
where storage_id = @storage_id;
select 1 as result, ifnull(@storage_id, last_insert_rowid()) as storage_id;
-- Inserts the record when its key is null, otherwise updates it; answers
-- one row: a non-zero result and the record's key.
-- @param @storage_id int
-- @param @region_code int
-- @param @storage_sname nvarchar(7)
-- @param @storage_name nvarchar(30)
-- @resultset
-- @column result int not null
-- @column storage_id int
