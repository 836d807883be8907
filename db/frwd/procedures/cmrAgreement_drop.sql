-- Deletes the contract with its service lines; answers 1.
-- @param @agreement_id int
-- @resultset
-- @column result int not null
select raiserror('Договор не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from cmrAgreement where agreement_id = @agreement_id);
select raiserror('Договор нельзя удалить: он указан в приемном акте № ' || ifnull(a.recAct_number, '') || '.')
from expRecAct a
where a.agreement_code = @agreement_id
   or exists (select 1 from expRaItem i join cmrAgrService s on s.agrService_id = i.agrService_code
              where i.recAct_code = a.recAct_id and s.agreement_code = @agreement_id)
order by a.recAct_number
limit 1;
select raiserror('Договор нельзя удалить: он указан в инструкции № ' || ifnull(l.loadInst_number, '') || '.')
from expLoadInstruction l
where l.stvdAgr_code = @agreement_id or l.frwdAgr_code = @agreement_id
order by l.loadInst_number
limit 1;
select raiserror('Договор нельзя удалить: он указан в поручении № ' || ifnull(o.loadOrder_number, '') || '.')
from expLoadOrder o
where o.stvdAgr_code = @agreement_id or o.frwdAgr_code = @agreement_id
order by o.loadOrder_number
limit 1;
delete from cmrAgrService where agreement_code = @agreement_id;
delete from cmrAgreement where agreement_id = @agreement_id;
select 1 as result;
