select raiserror('Поле "вес брутто" не может быть меньше нуля.') where @blgWghtGr < 0;
select raiserror('Поле "вес нетто" не может быть меньше нуля.') where @blgWghtNt < 0;
select raiserror('Поле "количество штук" не может быть меньше нуля.') where @blgPktCnt < 0;
select raiserror('Поле "количество упаковок" не может быть меньше нуля.') where @blgPkgCnt < 0;
select raiserror('Поле "общая длина" не может быть меньше нуля.') where @blgTtlLng < 0;
select raiserror('Поле "общий объем" не может быть меньше нуля.') where @blgTtlVlm < 0;
select raiserror('Коносамент не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from expBillOfLading where bll_id = @bll_code);
select raiserror('Запись не найдена: возможно, её удалил другой пользователь.')
where @bllGood_id is not null and not exists (select 1 from expBllGood where bllGood_id = @bllGood_id);
insert into expBllGood (bll_code, bllGoodsDescr, colorMark, blgWghtGr, blgWghtNt, blgPktCnt, blgPkgCnt, blgTtlLng, blgTtlVlm, packet_code, package_code, origin, brand, cargoSizeS, cargoMark, man_goodsDescr, unitOfQuantity)
select @bll_code, @bllGoodsDescr, @colorMark, @blgWghtGr, @blgWghtNt, @blgPktCnt, @blgPkgCnt, @blgTtlLng, @blgTtlVlm, @packet_code, @package_code, @origin, @brand, @cargoSizeS, @cargoMark, @man_goodsDescr, @unitOfQuantity
where @bllGood_id is null;
update expBllGood set bll_code = @bll_code, bllGoodsDescr = @bllGoodsDescr, colorMark = @colorMark, blgWghtGr = @blgWghtGr, blgWghtNt = @blgWghtNt, blgPktCnt = @blgPktCnt, blgPkgCnt = @blgPkgCnt, blgTtlLng = @blgTtlLng, blgTtlVlm = @blgTtlVlm, packet_code = @packet_code, package_code = @package_code, origin = @origin, brand = @brand, cargoSizeS = @cargoSizeS, cargoMark = @cargoMark, man_goodsDescr = @man_goodsDescr, unitOfQuantity = @unitOfQuantity
where bllGood_id = @bllGood_id;
select 1 as result, ifnull(@bllGood_id, last_insert_rowid()) as bllGood_id;
-- Inserts a goods line of a bill when its key is null, otherwise updates it;
-- answers one row: a non-zero result and the key.
-- @param @bllGood_id int
-- @param @bll_code int
-- @param @bllGoodsDescr ntext
-- @param @colorMark nvarchar(255)
-- @param @blgWghtGr decimal(12,3)
-- @param @blgWghtNt decimal(12,3)
-- @param @blgPktCnt int
-- @param @blgPkgCnt int
-- @param @blgTtlLng decimal(12,3)
-- @param @blgTtlVlm decimal(12,3)
-- @param @packet_code int
-- @param @package_code int
-- @param @origin nvarchar(255)
-- @param @brand nvarchar(255)
-- @param @cargoSizeS nvarchar(60)
-- @param @cargoMark nvarchar(60)
-- @param @man_goodsDescr ntext
-- @param @unitOfQuantity nvarchar(10)
-- @resultset
-- @column result int not null
-- @column bllGood_id int
