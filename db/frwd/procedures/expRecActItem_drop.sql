-- Takes a cargo item off its act. The row stays, marked with who removed it and
-- when, so that documents made from it still find it; answers 1 and the key.
-- An item a load order ships from is refused: the order would lose its cargo.
-- @param @raItem_id int
-- @resultset
-- @column result int not null
-- @column raItem_id int
select raiserror('Позиция приемного акта не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from expRaItem where raItem_id = @raItem_id and deleteRowDate is null);
select raiserror('Позиция приемного акта используется в поручении ' || ifnull(o.loadOrder_number, '') || ': удалить её нельзя.')
from expLoadOrderItem i
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
where i.raItem_code = @raItem_id
order by o.loadOrder_number
limit 1;
update expRaItem set deleteRowUser = suser_sname(), deleteRowDate = getdate()
where raItem_id = @raItem_id and deleteRowDate is null;
select 1 as result, @raItem_id as raItem_id;
