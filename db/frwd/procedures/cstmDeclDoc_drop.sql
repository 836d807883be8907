select raiserror('Таможенная декларация не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from cstmDeclDoc where cstmDeclDoc_id = @cstmDeclDoc_id);
select raiserror('Таможенную декларацию нельзя удалить: она указана в приемном акте № ' || ifnull(a.recAct_number, '') || '.')
from expRecAct a
where exists (select 1 from expRaItem i where i.recAct_code = a.recAct_id
              and (i.cstmDeclDoc_code = @cstmDeclDoc_id
                   or i.cstmDeclCargo_code in (select c.cstmDeclCargo_id from cstmDeclCargo c
                                               where c.cstmDeclDoc_code = @cstmDeclDoc_id)))
order by a.recAct_number
limit 1;
delete from cstmDeclCargo where cstmDeclDoc_code = @cstmDeclDoc_id;
delete from cstmDeclDoc where cstmDeclDoc_id = @cstmDeclDoc_id;
select 1 as result;
-- Deletes a declaration with its declared cargoes, unless receiving acts still
-- refer to them (then nothing is deleted); answers 1.
-- @param @cstmDeclDoc_id int
-- @resultset
-- @column result int not null
