select raiserror('Район не найден: возможно, его удалил другой пользователь.')
where @region_id is not null and not exists (select 1 from refRegion where region_id = @region_id);
select raiserror('Не указано краткое наименование района.')
where trim(ifnull(@region_sname, '')) = '';
insert into refRegion (regionOwner_code, region_sname, region_name)
select @regionOwner_code, @region_sname, @region_name
where @region_id is null;
update refRegion set regionOwner_code = @regionOwner_code, region_sname = @region_sname, region_name = @region_name
where region_id = @region_id;
select 1 as result, ifnull(@region_id, last_insert_rowid()) as region_id;
-- Inserts the record when its key is null, otherwise updates it; answers
-- one row: a non-zero result and the record's key.
-- @param @region_id int
-- @param @regionOwner_code int
-- @param @region_sname char(7)
-- @param @region_name nvarchar(30)
-- @resultset
-- @column result int not null
-- @column region_id int
