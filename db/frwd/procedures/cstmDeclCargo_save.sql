select raiserror('Таможенная декларация груза не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from cstmDeclDoc where cstmDeclDoc_id = @cstmDeclDoc_code);
select raiserror('Задекларированный груз не найден: возможно, его удалил другой пользователь.')
where @cstmDeclCargo_id is not null
  and not exists (select 1 from cstmDeclCargo where cstmDeclCargo_id = @cstmDeclCargo_id
                  and cstmDeclDoc_code = @cstmDeclDoc_code);
insert into cstmDeclCargo (cstmDeclDoc_code, cstmDeclCargo_SN, cstmCargo_code, cargoDescription, cargoWeightGross,
                           cargoWeightNett, cargoPlaceCount, cargoAmount)
select @cstmDeclDoc_code, @cstmDeclCargo_SN, @cstmCargo_code, @cargoDescription, ifnull(@cargoWeightGross, 0),
       ifnull(@cargoWeightNett, 0), ifnull(@cargoPlaceCount, 0), ifnull(@cargoAmount, 0)
where @cstmDeclCargo_id is null;
update cstmDeclCargo set cstmDeclCargo_SN = @cstmDeclCargo_SN, cstmCargo_code = @cstmCargo_code,
       cargoDescription = @cargoDescription, cargoWeightGross = ifnull(@cargoWeightGross, 0),
       cargoWeightNett = ifnull(@cargoWeightNett, 0), cargoPlaceCount = ifnull(@cargoPlaceCount, 0),
       cargoAmount = ifnull(@cargoAmount, 0)
where cstmDeclCargo_id = @cstmDeclCargo_id;
select 1 as result, ifnull(@cstmDeclCargo_id, last_insert_rowid()) as cstmDeclCargo_id;
-- Inserts a declared cargo when its key is null, otherwise updates it; answers
-- one row: a non-zero result and the cargo's key.
-- @param @cstmDeclCargo_id int
-- @param @cstmDeclDoc_code int
-- @param @cstmDeclCargo_SN int
-- @param @cstmCargo_code nvarchar(12)
-- @param @cargoDescription nvarchar(255)
-- @param @cargoWeightGross decimal(12,3)
-- @param @cargoWeightNett decimal(12,3)
-- @param @cargoPlaceCount int
-- @param @cargoAmount decimal(12,3)
-- @resultset
-- @column result int not null
-- @column cstmDeclCargo_id int
