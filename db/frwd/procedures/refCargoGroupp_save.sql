select raiserror('Группа грузов не найдена: возможно, её удалил другой пользователь.')
where @cargoGroupp_id is not null and not exists (select 1 from refCargoGroupp where cargoGroupp_id = @cargoGroupp_id);
select raiserror('Не указано полное русское наименование группы грузов.')
where trim(ifnull(@cargoGroupp_rname, '')) = '';
insert into refCargoGroupp (cargoGroupp_rshort, cargoGroupp_eshort, cargoGroupp_rname, cargoGroupp_ename, cargoGroupp_nativeCode, archive_sign)
select @cargoGroupp_rshort, @cargoGroupp_eshort, @cargoGroupp_rname, @cargoGroupp_ename, @cargoGroupp_nativeCode, ifnull(@archive_sign, 'N')
where @cargoGroupp_id is null;
update refCargoGroupp set cargoGroupp_rshort = @cargoGroupp_rshort, cargoGroupp_eshort = @cargoGroupp_eshort, cargoGroupp_rname = @cargoGroupp_rname, cargoGroupp_ename = @cargoGroupp_ename, cargoGroupp_nativeCode = @cargoGroupp_nativeCode, archive_sign = ifnull(@archive_sign, 'N')
where cargoGroupp_id = @cargoGroupp_id;
select 1 as result, ifnull(@cargoGroupp_id, last_insert_rowid()) as cargoGroupp_id;
-- Inserts the record when its key is null, otherwise updates it; answers
-- one row: a non-zero result and the record's key.
-- @param @cargoGroupp_id int
-- @param @cargoGroupp_rshort nvarchar(32)
-- @param @cargoGroupp_eshort nvarchar(32)
-- @param @cargoGroupp_rname nvarchar(255)
-- @param @cargoGroupp_ename nvarchar(255)
-- @param @cargoGroupp_nativeCode nvarchar(20)
-- @param @archive_sign char(1)
-- @resultset
-- @column result int not null
-- @column cargoGroupp_id int
