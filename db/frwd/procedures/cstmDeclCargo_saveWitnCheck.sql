-- Goods named without any declaration is the clerk's omission, not another
-- desk's deletion: each gets its own message.
select raiserror('Не выбрана таможенная декларация товара с позицией ' || ifnull(@cstmDeclCargo_SN, '') ||
       ' и кодом ' || ifnull(@cstmCargo_code, '') || '.')
where @cstmDeclDoc_code is null;
select raiserror('Таможенная декларация не найдена: возможно, её удалил другой пользователь.')
where @cstmDeclDoc_code is not null and not exists (select 1 from cstmDeclDoc where cstmDeclDoc_id = @cstmDeclDoc_code);
insert into cstmDeclCargo (cstmDeclDoc_code, cstmDeclCargo_SN, cstmCargo_code)
select @cstmDeclDoc_code, @cstmDeclCargo_SN, @cstmCargo_code
where not exists (select 1 from cstmDeclCargo where cstmDeclDoc_code = @cstmDeclDoc_code
                  and cstmDeclCargo_SN = @cstmDeclCargo_SN and cstmCargo_code = @cstmCargo_code);
select 1 as result,
       (select min(cstmDeclCargo_id) from cstmDeclCargo where cstmDeclDoc_code = @cstmDeclDoc_code
        and cstmDeclCargo_SN = @cstmDeclCargo_SN and cstmCargo_code = @cstmCargo_code) as cstmDeclCargo_id;
-- The declared cargo of this number and commodity code in a declaration,
-- added with zero quantities when the declaration does not list it yet;
-- answers one row: 1 and the cargo's key.
-- @param @cstmDeclDoc_code int
-- @param @cstmDeclCargo_SN int
-- @param @cstmCargo_code nvarchar(12)
-- @resultset
-- @column result int not null
-- @column cstmDeclCargo_id int
