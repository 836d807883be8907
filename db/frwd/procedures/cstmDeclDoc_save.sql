select raiserror('Таможенная декларация не найдена: возможно, её удалил другой пользователь.')
where @cstmDeclDoc_id is not null and not exists (select 1 from cstmDeclDoc where cstmDeclDoc_id = @cstmDeclDoc_id);
select raiserror('Неизвестный тип таможенной декларации.')
where @cstmDocType_code is not null and not exists (select 1 from cstmDocType where cstmDocType_id = @cstmDocType_code);
insert into cstmDeclDoc (cstmDocStatus, cstmDocType_code, cstmDocNumber, dateBegin, dateReturn, totalWeightGross,
                         totalWeightNett, totalCargoAmount, totalPlaceCount)
select ifnull(@cstmDocStatus, 0), @cstmDocType_code, @cstmDocNumber, @dateBegin, @dateReturn,
       ifnull(@totalWeightGross, 0), ifnull(@totalWeightNett, 0), ifnull(@totalCargoAmount, 0),
       ifnull(@totalPlaceCount, 0)
where @cstmDeclDoc_id is null;
update cstmDeclDoc set cstmDocStatus = ifnull(@cstmDocStatus, 0), cstmDocType_code = @cstmDocType_code,
       cstmDocNumber = @cstmDocNumber, dateBegin = @dateBegin, dateReturn = @dateReturn,
       totalWeightGross = ifnull(@totalWeightGross, 0), totalWeightNett = ifnull(@totalWeightNett, 0),
       totalCargoAmount = ifnull(@totalCargoAmount, 0), totalPlaceCount = ifnull(@totalPlaceCount, 0)
where cstmDeclDoc_id = @cstmDeclDoc_id;
select 1 as result, ifnull(@cstmDeclDoc_id, last_insert_rowid()) as cstmDeclDoc_id;
-- Inserts the declaration when its key is null, otherwise updates it; answers
-- one row: a non-zero result and the declaration's key.
-- @param @cstmDeclDoc_id int
-- @param @cstmDocStatus int
-- @param @cstmDocType_code nvarchar(3)
-- @param @cstmDocNumber nvarchar(23)
-- @param @dateBegin datetime
-- @param @dateReturn datetime
-- @param @totalWeightGross decimal(12,3)
-- @param @totalWeightNett decimal(12,3)
-- @param @totalCargoAmount decimal(12,3)
-- @param @totalPlaceCount int
-- @resultset
-- @column result int not null
-- @column cstmDeclDoc_id int
