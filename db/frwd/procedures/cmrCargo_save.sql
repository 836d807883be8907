-- Inserts the cargo when its key is null, otherwise updates it; answers one
-- row: a non-zero result and the cargo's key.
-- @param @comerCargo_id int
-- @param @comerCargo_rshort nvarchar(32)
-- @param @comerCargo_eshort nvarchar(32)
-- @param @comerCargo_rname nvarchar(255)
-- @param @comerCargo_ename nvarchar(255)
-- @param @comerCargo_nativeCode nvarchar(20)
-- @param @archive_sign char(1)
-- @resultset
-- @column result int not null
-- @column comerCargo_id int
select raiserror('Груз не найден: возможно, его удалил другой пользователь.')
where @comerCargo_id is not null and not exists (select 1 from cmrCargo where comerCargo_id = @comerCargo_id);
select raiserror('Не указано краткое наименование груза.')
where trim(ifnull(@comerCargo_rshort, '')) = '';
insert into cmrCargo (comerCargo_rshort, comerCargo_eshort, comerCargo_rname, comerCargo_ename, comerCargo_nativeCode,
                      archive_sign)
select @comerCargo_rshort, @comerCargo_eshort, @comerCargo_rname, @comerCargo_ename, @comerCargo_nativeCode,
       ifnull(@archive_sign, 'N')
where @comerCargo_id is null;
update cmrCargo
set comerCargo_rshort = @comerCargo_rshort, comerCargo_eshort = @comerCargo_eshort, comerCargo_rname = @comerCargo_rname,
    comerCargo_ename = @comerCargo_ename, comerCargo_nativeCode = @comerCargo_nativeCode,
    archive_sign = ifnull(@archive_sign, 'N')
where comerCargo_id = @comerCargo_id;
select 1 as result, ifnull(@comerCargo_id, last_insert_rowid()) as comerCargo_id;
