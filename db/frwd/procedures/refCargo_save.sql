select raiserror('Груз не найден: возможно, его удалил другой пользователь.')
where @cargo_id is not null and not exists (select 1 from refCargo where cargo_id = @cargo_id);
select raiserror('Не указано полное русское наименование груза.')
where trim(ifnull(@cargo_rname, '')) = '';
insert into refCargo (cargoJoin_code, cargoGroupp_code, cargo_rshort, cargo_eshort, cargo_rname, cargo_ename, cargo_nativeCode, archive_sign)
select @cargoJoin_code, @cargoGroupp_code, @cargo_rshort, @cargo_eshort, @cargo_rname, @cargo_ename, @cargo_nativeCode, ifnull(@archive_sign, 'N')
where @cargo_id is null;
update refCargo set cargoJoin_code = cargo_id
where @cargo_id is null and cargo_id = last_insert_rowid() and cargoJoin_code is null;
update refCargo set cargoJoin_code = @cargoJoin_code, cargoGroupp_code = @cargoGroupp_code, cargo_rshort = @cargo_rshort, cargo_eshort = @cargo_eshort, cargo_rname = @cargo_rname, cargo_ename = @cargo_ename, cargo_nativeCode = @cargo_nativeCode, archive_sign = ifnull(@archive_sign, 'N')
where cargo_id = @cargo_id;
select 1 as result, cargo_id, cargoJoin_code
from refCargo
where cargo_id = ifnull(@cargo_id, last_insert_rowid());
-- Inserts the record when its key is null, otherwise updates it; answers
-- one row: a non-zero result and the record's key.
-- @param @cargo_id int
-- @param @cargoJoin_code int
-- @param @cargoGroupp_code int
-- @param @cargo_rshort nvarchar(32)
-- @param @cargo_eshort nvarchar(32)
-- @param @cargo_rname nvarchar(255)
-- @param @cargo_ename nvarchar(255)
-- @param @cargo_nativeCode nvarchar(20)
-- @param @archive_sign char(1)
-- @resultset
-- @column result int not null
-- @column cargo_id int
-- @column cargoJoin_code int
