select raiserror('Позиция коносамента не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from expBll2loItem where exp_bll_items_id = @exp_bll_items_id);
delete from expBll2loItem where exp_bll_items_id = @exp_bll_items_id;
select 1 as result, @exp_bll_items_id as exp_bll_items_id;
-- Deletes a link of a bill; answers 1.
-- @param @exp_bll_items_id int
-- @resultset
-- @column result int not null
-- @column exp_bll_items_id int
