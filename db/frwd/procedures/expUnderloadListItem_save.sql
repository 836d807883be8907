select raiserror('Поле "вес брутто" не может быть меньше нуля.') where @uliWghtGr < 0;
select raiserror('Поле "вес нетто" не может быть меньше нуля.') where @uliWghtNt < 0;
select raiserror('Поле "количество штук" не может быть меньше нуля.') where @uliPktCnt < 0;
select raiserror('Поле "количество упаковок" не может быть меньше нуля.') where @uliPkgCnt < 0;
select raiserror('Поле "общая длина" не может быть меньше нуля.') where @uliTtlLng < 0;
select raiserror('Поле "общий объем" не может быть меньше нуля.') where @uliTtlVlm < 0;
select raiserror('Справка о недогрузе не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from expUnderloadList where underloadList_id = @underloadList_code);
select raiserror('Запись не найдена: возможно, её удалил другой пользователь.')
where @ulItem_id is not null and not exists (select 1 from expUnderloadListItem where ulItem_id = @ulItem_id);
select raiserror('Позиция поручения не найдена: возможно, её удалил другой пользователь.') where not exists (select 1 from expLoadOrderItem where loItem_id = @loItem_code);
insert into expUnderloadListItem (underloadList_code, loItem_code, uliWghtGr, uliWghtNt, uliTtlLng, uliTtlVlm, uliPktCnt, uliPkgCnt)
select @underloadList_code, @loItem_code, @uliWghtGr, @uliWghtNt, @uliTtlLng, @uliTtlVlm, @uliPktCnt, @uliPkgCnt
where @ulItem_id is null;
update expUnderloadListItem set underloadList_code = @underloadList_code, loItem_code = @loItem_code, uliWghtGr = @uliWghtGr, uliWghtNt = @uliWghtNt, uliTtlLng = @uliTtlLng, uliTtlVlm = @uliTtlVlm, uliPktCnt = @uliPktCnt, uliPkgCnt = @uliPkgCnt
where ulItem_id = @ulItem_id;
select 1 as result, ifnull(@ulItem_id, last_insert_rowid()) as ulItem_id;
-- Inserts an item of an underload list when its key is null, otherwise updates it;
-- answers one row: a non-zero result and the key.
-- @param @ulItem_id int
-- @param @underloadList_code int
-- @param @loItem_code int
-- @param @uliWghtGr decimal(12,3)
-- @param @uliWghtNt decimal(12,3)
-- @param @uliTtlLng decimal(12,3)
-- @param @uliTtlVlm decimal(12,3)
-- @param @uliPktCnt int
-- @param @uliPkgCnt int
-- @resultset
-- @column result int not null
-- @column ulItem_id int
