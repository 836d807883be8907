select raiserror('Упаковка не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from refPacket where packet_id = @packet_id);
delete from refPacket where packet_id = @packet_id;
select 1 as result;
-- Deletes the record unless others still refer to it; answers 1.
-- @param @packet_id int
-- @resultset
-- @column result int not null
