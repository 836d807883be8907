select raiserror('Место погрузки/выгрузки не найдено: возможно, его удалил другой пользователь.')
where @dockPlace_id is not null and not exists (select 1 from refDockPlace where dockPlace_id = @dockPlace_id);
select raiserror('Не указано русское наименование места погрузки/выгрузки.')
where trim(ifnull(@dockPlace_rname, '')) = '';
insert into refDockPlace (dockPlace_type, country_a2code, dockPlace_rname, dockPlace_ename, dockPlace_nativeCode)
select @dockPlace_type, @country_a2code, @dockPlace_rname, @dockPlace_ename, @dockPlace_nativeCode
where @dockPlace_id is null;
update refDockPlace set dockPlace_type = @dockPlace_type, country_a2code = @country_a2code, dockPlace_rname = @dockPlace_rname, dockPlace_ename = @dockPlace_ename, dockPlace_nativeCode = @dockPlace_nativeCode
where dockPlace_id = @dockPlace_id;
select 1 as result, ifnull(@dockPlace_id, last_insert_rowid()) as dockPlace_id;
-- Inserts the record when its key is null, otherwise updates it; answers
-- one row: a non-zero result and the record's key.
-- @param @dockPlace_id int
-- @param @dockPlace_type nvarchar(10)
-- @param @country_a2code char(2)
-- @param @dockPlace_rname nvarchar(60)
-- @param @dockPlace_ename nvarchar(60)
-- @param @dockPlace_nativeCode nvarchar(20)
-- @resultset
-- @column result int not null
-- @column dockPlace_id int
