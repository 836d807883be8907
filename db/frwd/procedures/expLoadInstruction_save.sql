select raiserror('Запись не найдена: возможно, её удалил другой пользователь.')
where @loadInst_id is not null and not exists (select 1 from expLoadInstruction where loadInst_id = @loadInst_id);
insert into expLoadInstruction (arrival_code, loadInst_number, loadInst_date, stvdAgr_code, frwdAgr_code, shipper_code, cargoCounts, unitOfQuantity, cstmShipper, cstmConsignee, cstmCargoDescr, bllPlaceOfIssue, bllShipper, bllConsignee, bllNotifyAddress, bllGoodsDescr, bllMarked, freightPay_code, freightChapterParty_date, deliveryTerm_code, deliveryPlace, contractNumber, dischargePort_code, dischargePort_descr, loadPort_descr, countryOfOrigin_a2code, countryOfDestin_a2code)
select @arrival_code, @loadInst_number, @loadInst_date, @stvdAgr_code, @frwdAgr_code, @shipper_code, @cargoCounts, @unitOfQuantity, @cstmShipper, @cstmConsignee, @cstmCargoDescr, @bllPlaceOfIssue, @bllShipper, @bllConsignee, @bllNotifyAddress, @bllGoodsDescr, @bllMarked, @freightPay_code, @freightChapterParty_date, @deliveryTerm_code, @deliveryPlace, @contractNumber, @dischargePort_code, @dischargePort_descr, @loadPort_descr, @countryOfOrigin_a2code, @countryOfDestin_a2code
where @loadInst_id is null;
update expLoadInstruction set arrival_code = @arrival_code, loadInst_number = @loadInst_number, loadInst_date = @loadInst_date, stvdAgr_code = @stvdAgr_code, frwdAgr_code = @frwdAgr_code, shipper_code = @shipper_code, cargoCounts = @cargoCounts, unitOfQuantity = @unitOfQuantity, cstmShipper = @cstmShipper, cstmConsignee = @cstmConsignee, cstmCargoDescr = @cstmCargoDescr, bllPlaceOfIssue = @bllPlaceOfIssue, bllShipper = @bllShipper, bllConsignee = @bllConsignee, bllNotifyAddress = @bllNotifyAddress, bllGoodsDescr = @bllGoodsDescr, bllMarked = @bllMarked, freightPay_code = @freightPay_code, freightChapterParty_date = @freightChapterParty_date, deliveryTerm_code = @deliveryTerm_code, deliveryPlace = @deliveryPlace, contractNumber = @contractNumber, dischargePort_code = @dischargePort_code, dischargePort_descr = @dischargePort_descr, loadPort_descr = @loadPort_descr, countryOfOrigin_a2code = @countryOfOrigin_a2code, countryOfDestin_a2code = @countryOfDestin_a2code
where loadInst_id = @loadInst_id;
select 1 as result, ifnull(@loadInst_id, last_insert_rowid()) as loadInst_id;
-- Inserts a load instruction when its key is null, otherwise updates it; answers
-- one row: a non-zero result and the key.
-- @param @loadInst_id int
-- @param @arrival_code int
-- @param @loadInst_number nvarchar(10)
-- @param @loadInst_date datetime
-- @param @stvdAgr_code int
-- @param @frwdAgr_code int
-- @param @shipper_code int
-- @param @cargoCounts nvarchar(255)
-- @param @unitOfQuantity nvarchar(10)
-- @param @cstmShipper ntext
-- @param @cstmConsignee ntext
-- @param @cstmCargoDescr ntext
-- @param @bllPlaceOfIssue nvarchar(255)
-- @param @bllShipper ntext
-- @param @bllConsignee ntext
-- @param @bllNotifyAddress ntext
-- @param @bllGoodsDescr ntext
-- @param @bllMarked nvarchar(255)
-- @param @freightPay_code int
-- @param @freightChapterParty_date datetime
-- @param @deliveryTerm_code nchar(3)
-- @param @deliveryPlace nvarchar(100)
-- @param @contractNumber nvarchar(60)
-- @param @dischargePort_code int
-- @param @dischargePort_descr nvarchar(255)
-- @param @loadPort_descr nvarchar(255)
-- @param @countryOfOrigin_a2code nchar(2)
-- @param @countryOfDestin_a2code nchar(2)
-- @resultset
-- @column result int not null
-- @column loadInst_id int
