select raiserror('Строка товаров коносамента не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from expBllGood where bllGood_id = @bllGood_id);
delete from expBllGood where bllGood_id = @bllGood_id;
select 1 as result, @bllGood_id as bllGood_id;
-- Deletes a goods line; answers 1.
-- @param @bllGood_id int
-- @resultset
-- @column result int not null
-- @column bllGood_id int
