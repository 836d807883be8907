select raiserror('Упаковка не найдена: возможно, её удалил другой пользователь.')
where @packet_id is not null and not exists (select 1 from refPacket where packet_id = @packet_id);
select raiserror('Не указано полное русское наименование упаковки.')
where trim(ifnull(@packet_rname, '')) = '';
insert into refPacket (packet_rshort, packet_eshort, packet_rname, packet_ename, packet_nativeCode, archive_sign)
select @packet_rshort, @packet_eshort, @packet_rname, @packet_ename, @packet_nativeCode, ifnull(@archive_sign, 'N')
where @packet_id is null;
update refPacket set packet_rshort = @packet_rshort, packet_eshort = @packet_eshort, packet_rname = @packet_rname, packet_ename = @packet_ename, packet_nativeCode = @packet_nativeCode, archive_sign = ifnull(@archive_sign, 'N')
where packet_id = @packet_id;
select 1 as result, ifnull(@packet_id, last_insert_rowid()) as packet_id;
-- Inserts the record when its key is null, otherwise updates it; answers
-- one row: a non-zero result and the record's key.
-- @param @packet_id int
-- @param @packet_rshort nvarchar(32)
-- @param @packet_eshort nvarchar(32)
-- @param @packet_rname nvarchar(255)
-- @param @packet_ename nvarchar(255)
-- @param @packet_nativeCode nvarchar(20)
-- @param @archive_sign char(1)
-- @resultset
-- @column result int not null
-- @column packet_id int
