select raiserror('Поле "вес брутто" не может быть меньше нуля.') where @bliWghtGr < 0;
select raiserror('Поле "вес нетто" не может быть меньше нуля.') where @bliWghtNt < 0;
select raiserror('Поле "количество штук" не может быть меньше нуля.') where @bliPktCnt < 0;
select raiserror('Поле "количество упаковок" не может быть меньше нуля.') where @bliPkgCnt < 0;
select raiserror('Поле "общая длина" не может быть меньше нуля.') where @bliTtlLng < 0;
select raiserror('Поле "общий объем" не может быть меньше нуля.') where @bliTtlVlm < 0;
select raiserror('Коносамент не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from expBillOfLading where bll_id = @bll_code);
select raiserror('Запись не найдена: возможно, её удалил другой пользователь.')
where @exp_bll_items_id is not null and not exists (select 1 from expBll2loItem where exp_bll_items_id = @exp_bll_items_id);
select raiserror('Позиция поручения не найдена: возможно, её удалил другой пользователь.') where not exists (select 1 from expLoadOrderItem where loItem_id = @loItem_code);
insert into expBll2loItem (bll_code, loItem_code, bliWghtGr, bliWghtNt, bliPktCnt, bliPkgCnt, bliTtlLng, bliTtlVlm)
select @bll_code, @loItem_code, @bliWghtGr, @bliWghtNt, @bliPktCnt, @bliPkgCnt, @bliTtlLng, @bliTtlVlm
where @exp_bll_items_id is null;
update expBll2loItem set bll_code = @bll_code, loItem_code = @loItem_code, bliWghtGr = @bliWghtGr, bliWghtNt = @bliWghtNt, bliPktCnt = @bliPktCnt, bliPkgCnt = @bliPkgCnt, bliTtlLng = @bliTtlLng, bliTtlVlm = @bliTtlVlm
where exp_bll_items_id = @exp_bll_items_id;
select 1 as result, ifnull(@exp_bll_items_id, last_insert_rowid()) as exp_bll_items_id;
-- Inserts a link of a bill to a load order item when its key is null, otherwise
-- updates it; answers one row: a non-zero result and the key.
-- @param @exp_bll_items_id int
-- @param @bll_code int
-- @param @loItem_code int
-- @param @bliWghtGr decimal(12,3)
-- @param @bliWghtNt decimal(12,3)
-- @param @bliPktCnt int
-- @param @bliPkgCnt int
-- @param @bliTtlLng decimal(12,3)
-- @param @bliTtlVlm decimal(12,3)
-- @resultset
-- @column result int not null
-- @column exp_bll_items_id int
