select raiserror('Складская площадка не найдена: возможно, её удалил другой пользователь.')
where @splace_id is not null and not exists (select 1 from refStoragePlace where splace_id = @splace_id);
select raiserror('Не указан склад площадки.')
where @storage_code is null;
select raiserror('Не указано наименование площадки.')
where trim(ifnull(@splace_name, '')) = '';
insert into refStoragePlace (storage_code, splace_name, covered, splace_remark, archive_sign, region_code)
select @storage_code, @splace_name, @covered, @splace_remark, ifnull(@archive_sign, 'N'), (select region_code from refStorage where storage_id = @storage_code)
where @splace_id is null;
update refStoragePlace set storage_code = @storage_code, splace_name = @splace_name, covered = @covered, splace_remark = @splace_remark, archive_sign = ifnull(@archive_sign, 'N'), region_code = (select region_code from refStorage where storage_id = @storage_code)
where splace_id = @splace_id;
select 1 as result, ifnull(@splace_id, last_insert_rowid()) as splace_id;
-- Inserts the record when its key is null, otherwise updates it; answers
-- one row: a non-zero result and the record's key.
-- @param @splace_id int
-- @param @storage_code int
-- @param @splace_name nvarchar(20)
-- @param @covered char(3)
-- @param @splace_remark nvarchar(50)
-- @param @archive_sign char(1)
-- @resultset
-- @column result int not null
-- @column splace_id int
