select raiserror('Поле "вес брутто" не может быть меньше нуля.') where @loiWghtGr < 0;
select raiserror('Поле "вес нетто" не может быть меньше нуля.') where @loiWghtNt < 0;
select raiserror('Поле "количество штук" не может быть меньше нуля.') where @loiPktCnt < 0;
select raiserror('Поле "количество упаковок" не может быть меньше нуля.') where @loiPkgCnt < 0;
select raiserror('Поле "общая длина" не может быть меньше нуля.') where @loiTtlLng < 0;
select raiserror('Поле "общий объем" не может быть меньше нуля.') where @loiTtlVlm < 0;
select raiserror('Поручение не найдено: возможно, его удалил другой пользователь.')
where not exists (select 1 from expLoadOrder where loadOrder_id = @loadOrder_code);
select raiserror('Запись не найдена: возможно, её удалил другой пользователь.')
where @loItem_id is not null and not exists (select 1 from expLoadOrderItem where loItem_id = @loItem_id);
insert into expLoadOrderItem (loadOrder_code, raItem_code, loItem_SN, loiWghtGr, loiWghtNt, loiPktCnt, loiPkgCnt, loiTtlLng, loiTtlVlm)
select @loadOrder_code, @raItem_code, @loItem_SN, @loiWghtGr, @loiWghtNt, @loiPktCnt, @loiPkgCnt, @loiTtlLng, @loiTtlVlm
where @loItem_id is null;
update expLoadOrderItem set loadOrder_code = @loadOrder_code, raItem_code = @raItem_code, loItem_SN = @loItem_SN, loiWghtGr = @loiWghtGr, loiWghtNt = @loiWghtNt, loiPktCnt = @loiPktCnt, loiPkgCnt = @loiPkgCnt, loiTtlLng = @loiTtlLng, loiTtlVlm = @loiTtlVlm
where loItem_id = @loItem_id;
select 1 as result, ifnull(@loItem_id, last_insert_rowid()) as loItem_id;
-- Inserts a load order item when its key is null, otherwise updates it; answers
-- one row: a non-zero result and the key.
-- @param @loItem_id int
-- @param @loadOrder_code int
-- @param @raItem_code int
-- @param @loItem_SN int
-- @param @loiWghtGr decimal(12,3)
-- @param @loiWghtNt decimal(12,3)
-- @param @loiPktCnt int
-- @param @loiPkgCnt int
-- @param @loiTtlLng decimal(12,3)
-- @param @loiTtlVlm decimal(12,3)
-- @resultset
-- @column result int not null
-- @column loItem_id int
